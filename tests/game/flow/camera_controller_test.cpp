// Sideways camera panning: the limits from the background, swipes past them, freezing and
// resuming, and presses that never pan (over the interface, with a selection, while frozen).

#include <gtest/gtest.h>

#include "game/flow/camera_controller.h"
#include "platform/engine/camera.h"
#include "platform/engine/input/event_system.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/canvas.h"
#include "platform/render/ui/image.h"
#include "platform/render/ui/rect_transform.h"
#include "tests/game/interaction/spine_fixture.h"

namespace ws {
namespace {

using test::SpineWorld;

// The camera with its panning, over a background `width` wide centred at x = `bgX`. The pointer
// is driven in screen pixels: world points would move with the camera.
class Panning {
public:
    Panning(SpineWorld& w, float width, float bgX = 0) : w_(w) {
        GameObject& bg = w.tw.Create("Background");
        bg.transform().SetPosition({bgX, 0, 0});
        auto& sprite = bg.AddComponent<SpriteRenderer>();
        sprite.width = width;
        sprite.height = 10;
        GameObject& cam = w.tw.Create("Main Camera");
        cam.transform().SetPosition({bgX, 1.5f, -10});
        camera = &cam.AddComponent<Camera>();
        pan = &cam.AddComponent<CameraController>();
        pan->bgTransform = &sprite;
        w.tw.Frames(1);
        unit = static_cast<float>(Camera::Screen(w.tw.world()).width) / (2 * camera->View().halfWidth());
    }
    // Screen x of the middle plus `worldUnits` of finger travel.
    Vec2 At(float worldUnits) const {
        const ScreenSize s = Camera::Screen(w_.tw.world());
        return {static_cast<float>(s.width) * 0.5f + worldUnits * unit, static_cast<float>(s.height) * 0.5f};
    }
    void Down(float u) { Push(RawInput::Kind::Down, u); }
    void Move(float u) { Push(RawInput::Kind::Move, u); }
    void Up() { Push(RawInput::Kind::Up, last_); }
    float x() const { return camera->transform().position().x; }

    Camera* camera = nullptr;
    CameraController* pan = nullptr;
    float unit = 0;  // pixels a world unit

private:
    void Push(RawInput::Kind kind, float u) {
        last_ = u;
        w_.in.source().Push(RawInput::Mouse(kind, At(u)));
        w_.tw.Frames(1);
    }
    SpineWorld& w_;
    float last_ = 0;
};

TEST(CameraController, LimitsKeepTheViewInsideTheBackground) {
    SpineWorld w;
    Panning p(w, 30, 2);
    const float half = p.camera->View().halfWidth();
    EXPECT_NEAR(p.pan->minimum_CameraX, 2 - 15 + half, 1e-4);
    EXPECT_NEAR(p.pan->maximum_CameraX, 2 + 15 - half, 1e-4);
    EXPECT_EQ(CameraController::instance.get(), p.pan);
    // The views between the limits span the background: what the pictures keep for the pan.
    EXPECT_NEAR(p.camera->travel.x, 2 - 15, 1e-4);
    EXPECT_NEAR(p.camera->travel.width, 30, 1e-4);
    EXPECT_NEAR(p.camera->travel.height, 2 * p.camera->View().halfHeight(), 1e-4);
}

TEST(CameraController, ABackgroundAsWideAsTheViewCannotBePanned) {
    SpineWorld w;
    const float view = 2 * Camera::MainView(w.tw.world()).halfWidth();
    Panning p(w, view, 1);
    EXPECT_NEAR(p.pan->minimum_CameraX, p.pan->maximum_CameraX, 1e-4);
    p.Down(0);
    p.Move(-4);
    p.Move(5);
    EXPECT_NEAR(p.x(), 1, 1e-4);
    p.Up();
}

TEST(CameraController, ABackgroundNarrowerThanTheViewKeepsTheCameraOnItsMiddle) {
    SpineWorld w;
    Panning p(w, 12, 1.5f);
    EXPECT_EQ(p.pan->minimum_CameraX, 1.5f);
    EXPECT_EQ(p.pan->maximum_CameraX, 1.5f);
    p.Down(0);
    p.Move(-3);
    EXPECT_NEAR(p.x(), 1.5f, 1e-4);
    p.Move(3);
    EXPECT_NEAR(p.x(), 1.5f, 1e-4);
    p.Up();
}

TEST(CameraController, ASwipePastTheEndStopsThereAndMustBeUndoneBeforeComingBack) {
    SpineWorld w;
    Panning p(w, 30);
    const float max = p.pan->maximum_CameraX;
    p.Down(0);
    p.Move(-2);
    EXPECT_NEAR(p.x(), 2, 1e-3) << "the camera goes against the finger";
    p.Move(-10);
    EXPECT_NEAR(p.x(), max, 1e-3);
    p.Move(-7);  // three units back, still beyond the end
    EXPECT_NEAR(p.x(), max, 1e-3);
    p.Move(-5);
    EXPECT_NEAR(p.x(), 5, 1e-3);
    EXPECT_NEAR(p.camera->transform().position().y, 1.5f, 1e-6) << "y never changes";
    EXPECT_EQ(p.camera->transform().position().z, -10);
    p.Up();
    EXPECT_FALSE(p.pan->onTouchMove);
    p.Move(3);
    EXPECT_NEAR(p.x(), 5, 1e-3) << "no pan after the release";
}

TEST(CameraController, FreezingKeepsTheCameraStillAndTheSamePanResumesAfter) {
    SpineWorld w;
    Panning p(w, 40);
    p.Down(0);
    p.Move(-1);
    EXPECT_NEAR(p.x(), 1, 1e-3);
    p.pan->stop = true;  // an item is picked up
    p.Move(-3);
    EXPECT_NEAR(p.x(), 1, 1e-3);
    EXPECT_TRUE(p.pan->onTouchMove);
    p.pan->stop = false;  // put down before the finger lifts
    p.Move(-3.5f);
    EXPECT_NEAR(p.x(), 3.5f, 1e-3) << "measured from where the pan began";
    p.Up();

    p.pan->stop = true;
    p.Down(0);
    p.pan->stop = false;
    p.Move(-2);
    EXPECT_NEAR(p.x(), 3.5f, 1e-3) << "a press that began frozen never pans";
    p.Up();
}

struct WholeScreen : UiHitTester {
    GameObject* element = nullptr;
    GameObject* HitTest(Vec2) override { return element; }
};

TEST(CameraController, PressesOnTheInterfaceOrWithASelectionNeverPan) {
    WholeScreen ui;  // outlives the world that holds it
    SpineWorld w;
    Panning p(w, 40);
    GameObject& button = w.tw.Create("Button");
    ui.element = &button;
    EventSystem::Of(w.tw.world()).AddHitTester(ui);
    p.Down(0);
    p.Move(-3);
    EXPECT_NEAR(p.x(), 0, 1e-4);
    p.Up();
    EventSystem::Of(w.tw.world()).RemoveHitTester(ui);

    EventSystem::Of(w.tw.world()).SetSelected(&button);
    p.Down(0);
    p.Move(-3);
    EXPECT_NEAR(p.x(), 0, 1e-4);
    p.Up();
    EventSystem::Of(w.tw.world()).SetSelected(nullptr);
    p.Down(0);
    p.Move(-3);
    EXPECT_NEAR(p.x(), 3, 1e-3);
}

// Through the real interface: a tap on a button leaves it selected, and the interface clears the
// selection when the next press begins elsewhere; that press still began with a selection, so it
// never pans. The press after it does.
TEST(CameraController, APressThatBeginsWhileAButtonIsSelectedNeverPans) {
    SpineWorld w;
    Panning p(w, 40);
    GameObject& canvas = w.tw.Create("Canvas");
    canvas.AddComponent<ui::Canvas>();
    GameObject& pause = w.tw.Create("Pause button", &canvas);
    auto& rect = pause.AddComponent<ui::RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 1};
    rect.size = {150, 150};
    pause.AddComponent<ui::Image>();
    pause.AddComponent<ui::Button>();
    const ScreenSize s = Camera::Screen(w.tw.world());
    w.in.source().Push(RawInput::Mouse(RawInput::Kind::Down, {20, static_cast<float>(s.height) - 20}));
    w.tw.Frames(1);
    w.in.source().Push(RawInput::Mouse(RawInput::Kind::Up, {20, static_cast<float>(s.height) - 20}));
    w.tw.Frames(1);
    ASSERT_EQ(EventSystem::Of(w.tw.world()).selected(), &pause);

    p.Down(0);
    EXPECT_EQ(EventSystem::Of(w.tw.world()).selected(), nullptr) << "the press elsewhere cleared it";
    p.Move(-3);
    EXPECT_NEAR(p.x(), 0, 1e-4);
    p.Up();
    p.Down(0);
    p.Move(-3);
    EXPECT_NEAR(p.x(), 3, 1e-3);
}

}  // namespace
}  // namespace ws
