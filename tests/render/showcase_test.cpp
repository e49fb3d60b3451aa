// The Showcase scene as the headless app runs it: it loads, every part of it moves, and the
// screenshot at 2 s is written. Set WS_SHOWCASE_SHOT to keep that picture somewhere.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/engine_types.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/scene_files.h"
#include "platform/headless/headless_backend.h"
#include "platform/render/particles.h"
#include "platform/render/render_types.h"
#include "platform/render/ui/image.h"
#include "platform/render/ui/raw_image.h"
#include "platform/render/ui/text.h"
#include "platform/render/ui/ui_system.h"
#include "platform/sdl/sdl_image_codec.h"
#include "tests/render/sdl_headless.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Starts the headless SDL backend on a test world, loads the Showcase scene from the project's
// assets folder and steps frames until the world's clock passes 3 s. It then checks the log, the
// screenshot and several objects found by name, taps a button and steps a little further to see
// what the tap did. Types are registered and the loader is set before the load, because the scene
// file describes its objects through them.
TEST(ShowcaseTest, TheSceneLoadsPlaysAndIsPhotographed) {
    RegisterEngineTypes();
    RegisterRenderTypes();
    test::TestWorld tw;
    test::TempDir out;
    const char* keep = std::getenv("WS_SHOWCASE_SHOT");
    // A variable that is unset or empty falls back to the temporary folder.
    const std::string shot = keep && *keep ? keep : (out.path() / "showcase.png").string();

    DisplayOptions options;
    options.headless = true;
    options.assetsDir = WS_ASSETS_DIR;
    options.dataDir = tw.dataDir();
    options.screenshotsAt = {{2.0, shot}};
    std::string error;
    auto backend = test::StartSdlHeadless(tw.world(), options, &error);
    ASSERT_NE(backend, nullptr) << error;
    InputState::Install(tw.world());
    tw->scenes().SetLoader(std::make_unique<SceneFiles>(WS_ASSETS_DIR));
    ASSERT_EQ(tw->scenes().LoadNow("Showcase"), "");

    // `until` is a point on the world's clock, not a duration: run(3.1) after run(3) adds only
    // about a tenth of a second.
    auto run = [&](double until) {
        while (tw->time().time < until) test::RunFrame(*backend, tw.world());
    };
    // Running past 2 s gives the screenshot asked for in the options its frame before the checks
    // below.
    run(3);
    for (const LogLine& line : tw.log().lines) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    EXPECT_EQ(backend->screenshotsWritten(), 1);
    EXPECT_TRUE(std::filesystem::exists(shot));

    EXPECT_GT(tw->Find("Fill")->GetComponent<ui::Image>()->fillAmount, 0);
    EXPECT_TRUE(tw->Find("Steam")->GetComponent<ParticleSystem>()->isPlaying());
    EXPECT_NE(tw->Find("Snapshot")->GetComponent<ui::RawImage>()->texture(), nullptr);

    // The Cook button, tapped: its bindings from the scene file run.
    Rect r;
    ASSERT_TRUE(ui::UiSystem::Find(tw.world())->ScreenRectOf(*tw->Find("Cook button"), r));
    const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    InputSource& input = InputState::Install(tw.world()).source();
    // Both events are queued before another frame runs; the frames of run(3.1) then deliver them.
    input.Push(RawInput::Mouse(RawInput::Kind::Down, centre));
    input.Push(RawInput::Mouse(RawInput::Kind::Up, centre));
    run(3.1);
    EXPECT_EQ(tw->Find("Counter")->GetComponent<ui::Text>()->text, "Dishes cooked: 1 (noodles)");
    EXPECT_TRUE(tw->Find("Confetti")->GetComponent<ParticleSystem>()->isEmitting());
}

}  // namespace
}  // namespace ws
