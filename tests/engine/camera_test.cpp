// The camera: the play area stays visible on every screen shape, screen and world points convert
// both ways, and the scene's main camera is found.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/camera.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/engine/scene_files.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Checks the camera's arithmetic against worked-out numbers, then how a world's main camera is
// chosen, then a scene file from loading to bounds. The table of shapes drives two tests: one on a
// bare CameraView, and one on a Camera component, where the screen size is set on the world and
// not on the camera. Letterboxed screens have a table of their own, because there the view covers
// just part of the screen.
struct Shape {
    const char* name;
    ScreenSize screen;
    float halfWidth, halfHeight;  // at size 5: one side fits the play area exactly
};

// The play area is 17.8 by 10, a ratio of 1.78. A narrower screen fits the width and gains height:
// at 4:3 the half height is 8.9 / (4 / 3) = 6.675. A wider one fits the height and gains width:
// 2520 / 1080 * 5 = 11.6667.
const Shape kShapes[] = {
    {"4:3 tablet", {2048, 1536}, 8.9f, 6.675f},
    {"16:9", {1920, 1080}, 8.9f, 5.00625f},  // a hair narrower than the play area
    {"21:9 phone", {2520, 1080}, 11.6667f, 5.0f},
};

TEST(Camera, ThePlayAreaIsFullyVisibleOnEveryScreenShape) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        CameraView v;
        v.screen = s.screen;
        EXPECT_NEAR(v.halfWidth(), s.halfWidth, 1e-3);
        EXPECT_NEAR(v.halfHeight(), s.halfHeight, 1e-3);
        const Rect seen = v.visibleArea();
        EXPECT_LE(seen.x, -8.9f + 1e-4f);
        EXPECT_GE(seen.x + seen.width, 8.9f - 1e-4f);
        EXPECT_LE(seen.y, -5.0f + 1e-4f);
        EXPECT_GE(seen.y + seen.height, 5.0f - 1e-4f);
        // Pixels stay square: the view has the screen's shape.
        EXPECT_NEAR(seen.width / seen.height, float(s.screen.width) / float(s.screen.height), 1e-4);
    }
}

TEST(Camera, ScreenAndWorldPointsRoundTripOnEveryScreenShape) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        test::TestWorld tw;
        Camera::SetScreen(tw.world(), s.screen);
        GameObject& o = tw.Create("Main Camera");
        // Off the origin, so that a conversion which forgets the camera's position fails.
        o.transform().SetPosition({3, -2, -10});
        Camera& cam = o.AddComponent<Camera>();
        cam.orthographicSize = 4;

        const float w = float(s.screen.width), h = float(s.screen.height);
        // The corners of the screen are the corners of the view; the centre is the camera.
        const Vec3 low = cam.ScreenToWorldPoint({0, 0, 0});
        const Vec3 high = cam.ScreenToWorldPoint({w, h, 0});
        const Vec3 mid = cam.ScreenToWorldPoint({w / 2, h / 2, 0});
        const Rect seen = cam.View().visibleArea();
        EXPECT_NEAR(low.x, seen.x, 1e-4);
        EXPECT_NEAR(low.y, seen.y, 1e-4);
        EXPECT_NEAR(high.x, seen.x + seen.width, 1e-4);
        EXPECT_NEAR(high.y, seen.y + seen.height, 1e-4);
        EXPECT_NEAR(mid.x, 3, 1e-4);
        EXPECT_NEAR(mid.y, -2, 1e-4);
        // At size 4 the 4:3 view is 2 * 4 * 1.78 = 14.24 wide, and the 21:9 one 2 * 4 * 2.3333 =
        // 18.67.
        EXPECT_NEAR(seen.width, 2 * 4 * std::max(1.78f, w / h), 1e-3);  // the area scales with the size

        // Screen z is the distance in front of the camera: with the camera at z -10, a depth of 10
        // lands on world z 0. The x and y tolerance is looser on the way back because it is in
        // pixels, with values in the thousands.
        for (Vec3 p : {Vec3{0, 0, 0}, Vec3{w, h, 0}, Vec3{123.5f, 987.25f, 10}, Vec3{w * 0.75f, 3, -4}}) {
            const Vec3 world = cam.ScreenToWorldPoint(p);
            EXPECT_NEAR(world.z, -10 + p.z, 1e-5) << "the depth only moves z";
            const Vec3 back = cam.WorldToScreenPoint(world);
            EXPECT_NEAR(back.x, p.x, 1e-2);
            EXPECT_NEAR(back.y, p.y, 1e-2);
            EXPECT_NEAR(back.z, p.z, 1e-5);
        }
        for (Vec3 p : {Vec3{-8.9f, -5, 0}, Vec3{8.9f, 5, 0}, Vec3{0.3f, 1.7f, 0}}) {
            const Vec3 back = cam.ScreenToWorldPoint(cam.WorldToScreenPoint(p));
            EXPECT_NEAR(back.x, p.x, 1e-4);
            EXPECT_NEAR(back.y, p.y, 1e-4);
            EXPECT_NEAR(back.z, p.z, 1e-5);
        }
    }
}

// Outside 4:3 to 21:9 the view keeps the nearest of those shapes, centred, with bars beside it:
// a portrait phone sees the 4:3 view, so what a scene parks below the view stays unseen.
TEST(Camera, ScreensOutsideTheSupportedShapesAreLetterboxed) {
    // The viewport is the largest allowed shape that fits, centred. The portrait phone keeps its
    // width of 720, so the height is 720 * 3 / 4 = 540 and the bars are (1280 - 540) / 2 = 370
    // each. The wide screen keeps its height of 600, so the width is 600 * 21 / 9 = 1400 with bars
    // of 300.
    const struct {
        const char* name;
        ScreenSize screen;
        Rect viewport;
        float halfWidth, halfHeight;
    } cases[] = {
        {"portrait phone", {720, 1280}, {0, 370, 720, 540}, 8.9f, 6.675f},
        {"wider than 21:9", {2000, 600}, {300, 0, 1400, 600}, 11.6667f, 5.0f},
        {"16:9 fills the screen", {1280, 720}, {0, 0, 1280, 720}, 8.9f, 5.00625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraView v;
        v.screen = c.screen;
        const Rect port = v.viewport();
        EXPECT_NEAR(port.x, c.viewport.x, 0.01f);
        EXPECT_NEAR(port.y, c.viewport.y, 0.01f);
        EXPECT_NEAR(port.width, c.viewport.width, 0.01f);
        EXPECT_NEAR(port.height, c.viewport.height, 0.01f);
        EXPECT_EQ(v.letterboxed(), port.width < c.screen.width || port.height < c.screen.height);
        EXPECT_NEAR(v.halfWidth(), c.halfWidth, 1e-3);
        EXPECT_NEAR(v.halfHeight(), c.halfHeight, 1e-3);
        // The viewport's corners are the view's; a point parked at y -12 lies far outside it.
        const Vec3 low = v.ScreenToWorld({port.x, port.y, 0});
        EXPECT_NEAR(low.x, -c.halfWidth, 1e-3);
        EXPECT_NEAR(low.y, -c.halfHeight, 1e-3);
        // On the portrait phone one unit is 540 / 13.35, about 40.4 pixels, so y -12 falls near
        // pixel 155, under the viewport's lower edge at 370.
        const Vec3 parked = v.WorldToScreen({0, -12, 0});
        EXPECT_LT(parked.y, port.y) << "below the view, in the bar";
        const Vec3 back = v.ScreenToWorld(v.WorldToScreen({3, -2, 0}));
        EXPECT_NEAR(back.x, 3, 1e-3);
        EXPECT_NEAR(back.y, -2, 1e-3);
    }
}

TEST(Camera, TheMainCameraIsTheEarliestEnabledOneStillRunning) {
    test::TestWorld tw;
    EXPECT_EQ(Camera::Main(tw.world()), nullptr);
    // With no camera in the world there is still a usable view, with these defaults, though Main
    // itself gives null.
    const CameraView fallback = Camera::MainView(tw.world());
    EXPECT_EQ(fallback.position, (Vec3{0, 0, -10}));
    EXPECT_EQ(fallback.orthographicSize, 5);

    GameObject& a = tw.Create("a");
    Camera& first = a.AddComponent<Camera>();
    GameObject& b = tw.Create("b");
    Camera& second = b.AddComponent<Camera>();
    second.orthographicSize = 7;
    EXPECT_EQ(Camera::Main(tw.world()), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(tw.world()), &second);
    EXPECT_EQ(Camera::MainView(tw.world()).orthographicSize, 7);
    first.SetEnabled(true);
    // Switching a camera off loses its place: once enabled again, the first one queues behind the
    // second although it was created earlier.
    EXPECT_EQ(Camera::Main(tw.world()), &second);
    tw->Destroy(b);
    // Destroy takes effect when the frame runs, so the change of main camera is checked after it.
    tw.Frames(1);
    EXPECT_EQ(Camera::Main(tw.world()), &first);
    a.SetActive(false);
    EXPECT_EQ(Camera::Main(tw.world()), nullptr);
}

TEST(Camera, ASceneFileSetsUpTheMainCameraAndColliders) {
    // The scene names its component by type, so the engine types must be registered before the
    // load.
    RegisterEngineTypes();
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    std::ofstream(dir.path() / "scenes" / "build.json") << R"(["Shop"])";
    std::ofstream(dir.path() / "scenes" / "Shop.json") << R"({
      "name": "Shop",
      "camera": { "orthographicSize": 6, "position": [1, 0, -10], "background": "#f6e7c9" },
      "objects": [ { "name": "Trolly", "position": [6.5, -2.8],
                     "components": [ { "type": "BoxCollider2D", "size": [2.6, 1.4], "isTrigger": true,
                                       "offset": [0, 0.2] } ] } ] })";
    test::TestWorld tw;
    tw->scenes().SetLoader(std::make_unique<SceneFiles>(dir.path()));
    ASSERT_EQ(tw->scenes().LoadNow("Shop"), "");

    Camera* cam = Camera::Main(tw.world());
    ASSERT_NE(cam, nullptr);
    // The file has a camera section but no camera object; loading makes the object and gives it
    // this name.
    EXPECT_EQ(cam->gameObject().name(), "Main Camera");
    EXPECT_EQ(cam->orthographicSize, 6);
    EXPECT_NEAR(cam->background.r, 0xf6 / 255.0f, 1e-3);
    EXPECT_EQ(cam->View().position, (Vec3{1, 0, -10}));

    auto* box = tw->Find("Trolly")->GetComponent<BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    const Rect b = box->bounds();
    // The offset shifts the box before half its size is taken off: x starts at 6.5 - 1.3 = 5.2 and
    // y at -2.8 + 0.2 - 0.7 = -3.3.
    EXPECT_NEAR(b.x, 6.5f - 1.3f, 1e-4);
    EXPECT_NEAR(b.y, -2.8f + 0.2f - 0.7f, 1e-4);
    EXPECT_NEAR(b.width, 2.6f, 1e-4);
}

}  // namespace
}  // namespace ws
