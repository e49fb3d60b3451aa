// The interface: button bindings resolved when the scene loads, clicks with their arguments,
// presses that never reach the world behind a control, filled images, the canvas layout, raw
// images and text.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/input/event_system.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/input/press_router.h"
#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/engine/safe_area.h"
#include "platform/engine/scene_files.h"
#include "platform/render/render_types.h"
#include "platform/render/ui/back_key.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/canvas.h"
#include "platform/render/ui/image.h"
#include "platform/render/ui/raw_image.h"
#include "platform/render/ui/rect_transform.h"
#include "platform/render/ui/text.h"
#include "platform/render/ui/ui_system.h"
#include "platform/sdl/sdl_fonts.h"
#include "tests/render/render_fixture.h"

namespace ws {
namespace {

// What buttons call in these tests.
class ClickTarget : public Component {
public:
    static inline std::vector<std::string> calls;
    void Go() { calls.push_back("Go"); }
    void Pick(int i) { calls.push_back("Pick " + std::to_string(i)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    static void Describe(TypeInfo<ClickTarget>& t) {
        t.Method("Go", &ClickTarget::Go);
        t.Method("Pick", &ClickTarget::Pick);
        t.Method("Say", &ClickTarget::Say);
    }
};

// A world object that counts the presses it gets.
class PressCounter : public Component {
public:
    int presses = 0;
    void OnPressBegin(const PointerEvent&) override { ++presses; }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineTypes();
        RegisterRenderTypes();
        if (!TypeRegistry::Global().Find("ClickTarget")) TypeRegistry::Global().Register<ClickTarget>("ClickTarget");
        ClickTarget::calls.clear();
        Camera::SetScreen(fx.tw.world(), {1280, 720});
        input = &InputState::Install(fx.tw.world());
        std::filesystem::create_directories(fx.assets.path() / "scenes");
        std::ofstream(fx.assets.path() / "scenes" / "build.json") << "[\"Menu\"]";
    }

    // A canvas with one 400 x 120 button in the middle, bound as `onClick` says.
    std::string Load(const std::string& onClick, const std::string& extra = "") {
        std::ofstream(fx.assets.path() / "scenes" / "Menu.json") << R"({ "name": "Menu", "objects": [
            { "id": "target", "name": "Target", "components": [ { "type": "ClickTarget" } ] },
            { "name": "Canvas", "canvas": {}, "children": [
              { "id": "play", "name": "Play", "rect": { "size": [400, 120] },
                "image": { "color": "#e4572e" }, "button": { "onClick": )" +
                                                                      onClick + R"( } )" + extra + R"( } ] } ] })";
        fx.tw->scenes().SetLoader(std::make_unique<SceneFiles>(fx.assets.path()));
        return fx.tw->scenes().LoadNow("Menu");
    }

    GameObject& Play() { return *fx.tw->Find("Play"); }
    static GameObject* FindAnywhere(GameObject& o, const std::string& name) {
        if (o.name() == name) return &o;
        for (Transform* child : o.transform().children())
            if (GameObject* found = FindAnywhere(child->gameObject(), name)) return found;
        return nullptr;
    }
    ui::Button& PlayButton() { return *Play().GetComponent<ui::Button>(); }

    Vec2 CentreOf(const GameObject& o) {
        Rect r;
        EXPECT_TRUE(ui::UiSystem::Find(fx.tw.world())->ScreenRectOf(o, r));
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }

    void Push(RawInput::Kind kind, Vec2 at) { input->source().Push(RawInput::Mouse(kind, at)); }
    // Down on one frame, up on the next, at `at` or at `up` when given.
    void Tap(Vec2 at) {
        Push(RawInput::Kind::Down, at);
        Push(RawInput::Kind::Up, at);
        fx.tw.Frames(2);
    }

    test::RenderFixture fx;
    InputState* input = nullptr;
};

TEST_F(UiTest, BadBindingsFailTheLoadWhereTheyAreWritten) {
    const struct {
        const char* onClick;
        const char* where;
        const char* says;
    } cases[] = {
        {R"([{ "target": "#target", "method": "Goo" }])", "/onClick/0/method", "its methods: Go, Pick, Say"},
        {R"([{ "target": "#target", "method": "Go", "int": 3 }])", "/onClick/0/int",
         "ClickTarget.Go takes no argument, but an int is given"},
        {R"([{ "target": "#target", "method": "Pick", "string": "x" }])", "/onClick/0/string",
         "ClickTarget.Pick takes an int, but a string is given; write \"int\": N"},
        {R"([{ "target": "#target", "method": "Say" }])", "/onClick/0/method", "takes a string, but no argument"},
        {R"([{ "target": "#target", "method": "Go" }, { "method": "Go" }])", "/onClick/1/target",
         "expected the object to call"},
        {R"([{ "target": "#target", "method": "Pick", "int": 1, "string": "a" }])", "/onClick/0/string",
         "not both"},
    };
    for (const auto& c : cases) {
        const std::string error = Load(c.onClick);
        EXPECT_NE(error.find(std::string("Menu.json at /objects/1/children/0/button") + c.where), std::string::npos)
            << c.onClick << "\n" << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.onClick << "\n" << error;
        EXPECT_EQ(fx.tw->Find("Play"), nullptr) << "a bad scene does not half-load";
    }
}

TEST_F(UiTest, AClickRunsTheBoundCallsWithTheirArgumentsThenTheSubscribers) {
    ASSERT_EQ(Load(R"([{ "target": "#target", "method": "Go" },
                        { "target": "#target", "method": "Pick", "int": 7 },
                        { "target": "#target", "method": "Say", "string": "hello" }])"),
              "");
    ui::Button& button = PlayButton();
    // A listener that leaves while the click is raised, and one that joins meanwhile: the first
    // hears one click, the second only the next.
    Signal<>::Id once = 0;
    int onceHeard = 0, lateHeard = 0;
    once = button.clicked().Subscribe([&] {
        ++onceHeard;
        button.clicked().Unsubscribe(once);
        button.clicked().Subscribe([&] { ++lateHeard; });
    });
    button.clicked().Subscribe([&] { ClickTarget::calls.push_back("signal"); });

    Tap(CentreOf(Play()));
    EXPECT_EQ(ClickTarget::calls, (std::vector<std::string>{"Go", "Pick 7", "Say hello", "signal"}));
    EXPECT_EQ(EventSystem::Of(fx.tw.world()).selected(), &Play());
    Tap(CentreOf(Play()));
    EXPECT_EQ(onceHeard, 1);
    EXPECT_EQ(lateHeard, 1);
    EXPECT_EQ(ClickTarget::calls.size(), 8u);
}

TEST_F(UiTest, OnlyAPressReleasedOverAnInteractableEnabledButtonClicks) {
    ASSERT_EQ(Load(R"([{ "target": "#target", "method": "Go" }])"), "");
    ui::Button& button = PlayButton();
    const Vec2 centre = CentreOf(Play());

    button.interactable = false;
    Tap(centre);
    button.interactable = true;
    button.SetEnabled(false);
    Tap(centre);
    button.SetEnabled(true);
    // Pressed over the button, dragged off and released elsewhere.
    Push(RawInput::Kind::Down, centre);
    fx.tw.Frames(1);
    EXPECT_TRUE(button.pressed());
    Push(RawInput::Kind::Move, {10, 10});
    fx.tw.Frames(1);
    EXPECT_FALSE(button.pressed());
    Push(RawInput::Kind::Up, {10, 10});
    fx.tw.Frames(1);
    // Lost to the system while held.
    Push(RawInput::Kind::Down, centre);
    fx.tw.Frames(1);
    input->source().Push(RawInput::Of(RawInput::Kind::CancelAll));
    fx.tw.Frames(1);
    EXPECT_TRUE(ClickTarget::calls.empty());

    Tap(centre);
    EXPECT_EQ(ClickTarget::calls.size(), 1u);
}

TEST_F(UiTest, PressedAndDisabledLooksTintTheTargetAndScaleTheButton) {
    ASSERT_EQ(Load("[]"), "");
    ui::Button& button = PlayButton();
    const auto& image = *Play().GetComponent<ui::Image>();
    const Vec2 centre = CentreOf(Play());
    auto drawnWidth = [&] {
        fx.Frame();
        const auto tris = fx.renderer->Triangles();
        float x0 = 1e9f, x1 = -1e9f;
        for (const Vertex& v : tris) x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        return x1 - x0;
    };
    const float normal = drawnWidth();
    EXPECT_NEAR(normal, 400 * 1280.0f / 1920, 0.5f);

    Push(RawInput::Kind::Down, centre);
    EXPECT_NEAR(drawnWidth(), normal * button.pressedScale, 0.5f);
    EXPECT_EQ(image.drawnColor().r, image.color.r * button.pressedColor.r);
    Push(RawInput::Kind::Up, centre);
    EXPECT_NEAR(drawnWidth(), normal, 0.5f);

    button.interactable = false;
    fx.Frame();
    EXPECT_EQ(image.stateTint(), button.disabledColor);
    button.SetEnabled(false);  // a disabled component looks as it is
    fx.Frame();
    EXPECT_EQ(image.stateTint(), Color::White());
}

TEST_F(UiTest, APressOverTheInterfaceNeverReachesTheWorldBehindIt) {
    PressRouter::Install(fx.tw.world());
    ASSERT_EQ(Load(R"([{ "target": "#target", "method": "Go" }])"), "");
    // A collider under the whole view.
    GameObject& table = fx.tw.Create("Table");
    table.AddComponent<BoxCollider2D>().size = {30, 20};
    auto& counter = table.AddComponent<PressCounter>();

    Tap(CentreOf(Play()));
    EXPECT_EQ(ClickTarget::calls.size(), 1u);
    EXPECT_EQ(counter.presses, 0);
    EXPECT_TRUE(EventSystem::Of(fx.tw.world()).HasSelection());

    Tap({40, 40});  // beside the button: the world gets it, and the selection is cleared
    EXPECT_EQ(counter.presses, 1);
    EXPECT_FALSE(EventSystem::Of(fx.tw.world()).HasSelection());

    // A graphic that is no raycast target lets presses through.
    Play().GetComponent<ui::Image>()->raycastTarget = false;
    Tap(CentreOf(Play()));
    EXPECT_EQ(counter.presses, 2);
    EXPECT_EQ(ClickTarget::calls.size(), 1u);
}

TEST_F(UiTest, AFilledImageDrawsItsFraction) {
    ui::Canvas* canvas = nullptr;
    GameObject& root = fx.tw.Create("Canvas");
    canvas = &root.AddComponent<ui::Canvas>();
    canvas->referenceResolution = {1280, 720};  // one canvas unit a pixel
    GameObject& bar = fx.tw.Create("Bar", &root);
    bar.AddComponent<ui::RectTransform>().size = {200, 40};
    auto& image = bar.AddComponent<ui::Image>();
    image.type = ui::ImageType::Filled;

    const struct {
        ui::FillMethod method;
        ui::FillOrigin origin;
        float amount;
        Rect pixels;  // x, y (top), width, height on the 1280 x 720 output
        Vec2 uv0, uv1;
    } cases[] = {
        {ui::FillMethod::Horizontal, ui::FillOrigin::Start, 0.25f, {540, 340, 50, 40}, {0, 0}, {0.25f, 1}},
        {ui::FillMethod::Horizontal, ui::FillOrigin::End, 0.25f, {690, 340, 50, 40}, {0.75f, 0}, {1, 1}},
        {ui::FillMethod::Vertical, ui::FillOrigin::Start, 0.5f, {540, 360, 200, 20}, {0, 0.5f}, {1, 1}},
        {ui::FillMethod::Horizontal, ui::FillOrigin::Start, 1, {540, 340, 200, 40}, {0, 0}, {1, 1}},
    };
    for (const auto& c : cases) {
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.SetFillAmount(c.amount);
        fx.Frame();
        const auto tris = fx.renderer->Triangles();
        ASSERT_EQ(tris.size(), 6u);
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        Vec2 uv0{1e9f, 1e9f}, uv1{-1e9f, -1e9f};
        for (const Vertex& v : tris) {
            x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
            uv0 = {std::min(uv0.x, v.uv.x), std::min(uv0.y, v.uv.y)};
            uv1 = {std::max(uv1.x, v.uv.x), std::max(uv1.y, v.uv.y)};
        }
        EXPECT_NEAR(x0, c.pixels.x, 1e-3f);
        EXPECT_NEAR(y0, c.pixels.y, 1e-3f);
        EXPECT_NEAR(x1 - x0, c.pixels.width, 1e-3f);
        EXPECT_NEAR(y1 - y0, c.pixels.height, 1e-3f);
        EXPECT_NEAR(uv0.x, c.uv0.x, 1e-5f);
        EXPECT_NEAR(uv0.y, c.uv0.y, 1e-5f);
        EXPECT_NEAR(uv1.x, c.uv1.x, 1e-5f);
        EXPECT_NEAR(uv1.y, c.uv1.y, 1e-5f);
    }
    image.SetFillAmount(0);
    fx.Frame();
    EXPECT_TRUE(fx.renderer->Triangles().empty());

    // The fill tween: linear from 0 to 0.9 over 4 s.
    ui::FillTo(image, 0.9f, 4).SetEase(Ease::Linear);
    fx.tw.Step(2);
    EXPECT_NEAR(image.fillAmount, 0.45f, 0.01f);
    fx.tw.Step(2.1);
    EXPECT_FLOAT_EQ(image.fillAmount, 0.9f);
}

TEST_F(UiTest, AnchorsPivotsAndTheReferenceResolutionPlaceElements) {
    GameObject& root = fx.tw.Create("Canvas");
    root.AddComponent<ui::Canvas>().match = 1;  // follow the height: 720 / 1080
    const float k = 720.0f / 1080;
    GameObject& corner = fx.tw.Create("Corner", &root);
    auto& rt = corner.AddComponent<ui::RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};  // the top-right corner
    rt.size = {300, 100};
    corner.transform().SetLocalPosition({-20, -30, 0});
    corner.AddComponent<ui::Image>();
    GameObject& strip = fx.tw.Create("Strip", &corner);  // stretched over the lower half, inset 10
    auto& srt = strip.AddComponent<ui::RectTransform>();
    srt.anchorMin = {0, 0};
    srt.anchorMax = {1, 0.5f};
    srt.size = {-20, -20};
    strip.AddComponent<ui::Image>();

    Rect r;
    auto* ui = ui::UiSystem::Find(fx.tw.world());
    ASSERT_TRUE(ui->ScreenRectOf(corner, r));
    EXPECT_NEAR(r.x + r.width, 1280 - 20 * k, 1e-3f);
    EXPECT_NEAR(r.y + r.height, 720 - 30 * k, 1e-3f);
    EXPECT_NEAR(r.width, 300 * k, 1e-3f);
    Rect s;
    ASSERT_TRUE(ui->ScreenRectOf(strip, s));
    EXPECT_NEAR(s.x, r.x + 10 * k, 1e-3f);
    EXPECT_NEAR(s.y, r.y + 10 * k, 1e-3f);
    EXPECT_NEAR(s.width, (300 - 20) * k, 1e-3f);
    EXPECT_NEAR(s.height, (50 - 20) * k, 1e-3f);
    EXPECT_EQ(ui->HitTest({s.x + 1, s.y + 1}), &strip);    // the child draws over its parent
    EXPECT_EQ(ui->HitTest({r.x + 1, r.y + r.height - 1}), &corner);

    // A turned element is hit where it is drawn, not where its unturned rectangle would be.
    corner.transform().SetLocalEulerAngles({0, 0, 90});
    EXPECT_EQ(ui->HitTest({r.x + 1, r.y + r.height - 1}), nullptr);
}

// --- the safe area, bleeding backdrops, layers and the back key ---

TEST(SafeArea, BesideACoverKeepsTheLargestStripLeft) {
    const Rect screen{0, 0, 1280, 720};
    const struct {
        const char* what;
        Rect covered, left;
    } cases[] = {
        {"a top banner", {320, 0, 640, 100}, {0, 100, 1280, 620}},
        {"a bottom banner", {320, 620, 640, 100}, {0, 0, 1280, 620}},
        {"a rectangle at the bottom left", {0, 220, 600, 500}, {600, 0, 680, 720}},
        {"a rectangle in the middle", {340, 110, 600, 500}, {0, 0, 340, 720}},
        {"nothing over the screen", {1300, 0, 100, 100}, {0, 0, 1280, 720}},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeArea::Beside(screen, c.covered), c.left) << c.what;
}

// A banner across the top of the screen, as an ad view reports it.
struct TopBanner : ScreenCover {
    void CoveredRects(ScreenSize screen, std::vector<Rect>& out) override {
        out.push_back({static_cast<float>(screen.width) * 0.25f, 0, static_cast<float>(screen.width) * 0.5f, 100});
    }
};

// Every shape lays its interface out clear of the banner and inside the letterbox: a title
// anchored to the top sits under the banner, a stretched frame fills the safe area, and a veil
// that bleeds reaches every edge of the scene's view (the bars of a letterbox stay bars).
TEST(UiLayout, TheInterfaceFitsWhatTheBannersAndBarsLeaveAtEveryShape) {
    const struct {
        const char* name;
        PixelSize screen;
        Rect safe;  // screen pixels, y up
        Rect view;  // the scene's part of the screen
    } shapes[] = {
        {"4:3", {1024, 768}, {0, 0, 1024, 668}, {0, 0, 1024, 768}},
        {"16:9", {1280, 720}, {0, 0, 1280, 620}, {0, 0, 1280, 720}},
        {"21:9", {1680, 720}, {0, 0, 1680, 620}, {0, 0, 1680, 720}},
        {"portrait, letterboxed to 4:3 with the banner in the bar", {720, 1280}, {0, 370, 720, 540}, {0, 370, 720, 540}},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        RegisterRenderTypes();
        test::RenderFixture fx(shape.screen);
        Camera::SetScreen(fx.tw.world(), {shape.screen.width, shape.screen.height});
        TopBanner banner;
        SafeArea::Of(fx.tw.world()).AddCover(banner);
        GameObject& root = fx.tw.Create("Canvas");
        root.AddComponent<ui::Canvas>();
        auto element = [&](const char* name, Vec2 min, Vec2 max, Vec2 pivot, Vec2 size, bool bleed) -> GameObject& {
            GameObject& o = fx.tw.Create(name, &root);
            auto& rt = o.AddComponent<ui::RectTransform>();
            rt.anchorMin = min;
            rt.anchorMax = max;
            rt.pivot = pivot;
            rt.size = size;
            rt.bleed = bleed;
            o.AddComponent<ui::Image>();
            return o;
        };
        GameObject& veil = element("Veil", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, true);
        GameObject& frame = element("Frame", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, false);
        GameObject& title = element("Title", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {900, 180}, false);
        auto* ui = ui::UiSystem::Find(fx.tw.world());
        Rect r;
        ASSERT_TRUE(ui->ScreenRectOf(frame, r));
        EXPECT_NEAR(r.x, shape.safe.x, 0.5f);
        EXPECT_NEAR(r.y, shape.safe.y, 0.5f);
        EXPECT_NEAR(r.width, shape.safe.width, 0.5f);
        EXPECT_NEAR(r.height, shape.safe.height, 0.5f);
        ASSERT_TRUE(ui->ScreenRectOf(title, r));
        EXPECT_LE(r.y + r.height, static_cast<float>(shape.screen.height) - 100 + 0.5f) << "under the banner";
        EXPECT_LE(r.y + r.height, shape.safe.y + shape.safe.height + 0.5f);
        ASSERT_TRUE(ui->ScreenRectOf(veil, r));
        EXPECT_NEAR(r.x, shape.view.x, 0.01f);
        EXPECT_NEAR(r.y, shape.view.y, 0.01f);
        EXPECT_NEAR(r.width, shape.view.width, 0.01f);
        EXPECT_NEAR(r.height, shape.view.height, 0.01f);
        if (shape.safe.height < shape.view.height) {
            EXPECT_EQ(ui->HitTest({2, shape.view.y + shape.view.height - 2}), &veil)
                << "beside the banner: a bleeding veil also takes presses out to the edge of the view";
        }
        SafeArea::Of(fx.tw.world()).RemoveCover(banner);
    }
}

// A nested canvas that sorts itself is drawn, and hit, above every control of a lower order,
// wherever it sits in the scene; the back key goes to the topmost back key of what is shown.
TEST_F(UiTest, APanelThatSortsItselfCoversLaterControlsAndTakesTheBackKeyFirst) {
    // The panel comes first in the scene, the button later: by order alone the button would win.
    std::ofstream(fx.assets.path() / "scenes" / "Menu.json") << R"({ "name": "Menu", "objects": [
        { "id": "target", "name": "Target", "components": [ { "type": "ClickTarget" } ] },
        { "name": "Canvas", "canvas": {},
          "backKey": { "onBack": [ { "target": "#target", "method": "Say", "string": "back from the screen" } ] },
          "children": [
            { "id": "panel", "name": "Panel", "active": false,
              "canvas": { "overrideSorting": true, "sortOrder": 100 },
              "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] }, "image": { "color": "#00000080" },
              "backKey": { "onBack": [ { "target": "#target", "method": "Pick", "int": 1 } ] } },
            { "name": "Play", "rect": { "size": [400, 120] }, "image": { "color": "#e4572e" },
              "button": { "onClick": [ { "target": "#target", "method": "Go" } ] } } ] } ] })";
    fx.tw->scenes().SetLoader(std::make_unique<SceneFiles>(fx.assets.path()));
    ASSERT_EQ(fx.tw->scenes().LoadNow("Menu"), "");
    // The panel comes first in the scene, the button later: by order alone the button would win.
    GameObject& panel = *FindAnywhere(*fx.tw->Find("Canvas"), "Panel");
    const Vec2 play = CentreOf(Play());
    Tap(play);
    EXPECT_EQ(ClickTarget::calls, (std::vector<std::string>{"Go"}));
    input->source().Push(RawInput::Of(RawInput::Kind::BackDown));
    input->source().Push(RawInput::Of(RawInput::Kind::BackUp));
    fx.tw.Frames(1);
    EXPECT_EQ(ClickTarget::calls.back(), "Say back from the screen");
    EXPECT_FALSE(input->backKeyReleased()) << "taken: nothing else hears it";

    ClickTarget::calls.clear();
    panel.SetActive(true);
    Tap(play);
    EXPECT_TRUE(ClickTarget::calls.empty()) << "the panel lies over the button";
    EXPECT_EQ(ui::UiSystem::Find(fx.tw.world())->HitTest(play), &panel);
    input->source().Push(RawInput::Of(RawInput::Kind::BackDown));
    input->source().Push(RawInput::Of(RawInput::Kind::BackUp));
    fx.tw.Frames(1);
    EXPECT_EQ(ClickTarget::calls, (std::vector<std::string>{"Pick 1"})) << "the panel's, not the screen's";
}

TEST_F(UiTest, ARawImageShowsItsTextureUprightAndItsUvRect) {
    GameObject& root = fx.tw.Create("Canvas");
    root.AddComponent<ui::Canvas>().referenceResolution = {1280, 720};
    GameObject& o = fx.tw.Create("Raw", &root);
    o.AddComponent<ui::RectTransform>().size = {100, 100};
    auto& raw = o.AddComponent<ui::RawImage>();
    raw.SetTexture(fx.renderer->CreateTexture(Image(4, 4, {9, 9, 9, 255})));
    raw.SetUvRect({0.5f, 0, 0.5f, 0.25f});  // the right half of the bottom quarter
    fx.Frame();
    ASSERT_EQ(fx.renderer->batches().size(), 1u);
    EXPECT_EQ(fx.renderer->batches()[0].texture, raw.texture().get());
    for (const Vertex& v : fx.renderer->Triangles()) {
        const bool top = v.position.y < 360;
        EXPECT_FLOAT_EQ(v.uv.y, top ? 0.75f : 1.0f);  // renderer rows run down: the bottom is v 1
        EXPECT_FLOAT_EQ(v.uv.x, v.position.x < 640 ? 0.5f : 1.0f);
    }
}

TEST_F(UiTest, TextSitsWhereItsAlignmentPutsIt) {
    fx.tw->Provide<Fonts>(std::make_shared<Fonts>(std::filesystem::path(WS_ASSETS_DIR) / "fonts",
                                                  std::make_shared<SdlFontLoader>(), &fx.tw->log()));
    GameObject& root = fx.tw.Create("Canvas");
    root.AddComponent<ui::Canvas>().referenceResolution = {1280, 720};
    GameObject& o = fx.tw.Create("Label", &root);
    o.AddComponent<ui::RectTransform>().size = {600, 200};  // x 340..940, y 260..460 on the output
    auto& text = o.AddComponent<ui::Text>();
    text.text = "Wok";
    text.fontSize = 48;
    const struct {
        ui::TextAnchor anchor;
        float left, right, top, bottom;  // which edges the glyphs must lie against (NaN: none)
    } cases[] = {
        {ui::TextAnchor::UpperLeft, 340, NAN, 260, NAN},
        {ui::TextAnchor::LowerRight, NAN, 940, NAN, 460},
    };
    for (const auto& c : cases) {
        text.alignment = c.anchor;
        fx.Frame();
        const auto tris = fx.renderer->Triangles();
        ASSERT_FALSE(tris.empty());
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const Vertex& v : tris) {
            x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
        }
        // Glyph boxes sit inside the line box, within a few pixels of its edges.
        if (!std::isnan(c.left)) {
            EXPECT_NEAR(x0, c.left, 6);
        }
        if (!std::isnan(c.right)) {
            EXPECT_NEAR(x1, c.right, 6);
        }
        if (!std::isnan(c.top)) {
            EXPECT_NEAR(y0, c.top, 16);
        }
        if (!std::isnan(c.bottom)) {
            EXPECT_NEAR(y1, c.bottom, 16);
        }
        // A 48-unit font is drawn at 48 pixels here: its line box is a little taller.
        EXPECT_GT(y1 - y0, 40);
        EXPECT_LE(y1 - y0, 64);
    }
}

}  // namespace
}  // namespace ws
