// The pause panel of the dish scenes, played through the pointer on a canvas of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/flow/next_scene_calling.h"
#include "game/flow/pause_panel.h"
#include "game/state/game_manager.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/headless_audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/input/input_source.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/world.h"
#include "platform/headless/headless_backend.h"
#include "platform/render/ui/image.h"
#include "platform/render/ui/ui_system.h"
#include "platform/services/analytics/analytics.h"
#include "platform/services/analytics/recording_analytics.h"
#include "tests/render/sdl_headless.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Drives the pause panel by taps and the back key in a small scene loaded from JSON, then checks
// what the rest of the game would notice: the time scale, the switch pictures, the stored settings
// and the scene numbers. Objects are found by exact name, their screen rectangle gives a pixel,
// and the fixture's Tap turns that pixel into a world point for the test input. GameManager is one
// instance shared by the tests, so values they depend on are set first. The last test stands
// apart, with its own world, the SDL headless backend and raw mouse events.
GameObject* FindBelow(GameObject& object, const std::string& name) {
    if (object.name() == name) return &object;
    for (Transform* child : object.transform().children())
        if (GameObject* found = FindBelow(child->gameObject(), name)) return found;
    return nullptr;
}

// Roots are searched in order and the first match wins. Callers rely on hidden objects being found
// too: PanelShown looks up the closed panel this way and then asks whether it is active.
GameObject* FindAny(World& world, const std::string& name) {
    for (GameObject* root : world.RootObjects())
        if (GameObject* found = FindBelow(*root, name)) return found;
    return nullptr;
}

// The middle of a control on screen, in pixels.
Vec2 CentreOf(World& world, const std::string& name) {
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. A missing name is reported, and the zero rectangle then yields the point
    // (0, 0).
    GameObject* object = FindAny(world, name);
    EXPECT_NE(object, nullptr) << name;
    Rect r{};
    if (object) {
        EXPECT_TRUE(ui::UiSystem::Find(world)->ScreenRectOf(*object, r)) << name;
    }
    // For example, x 100 and width 40 give 120.
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// A dish scene's canvas as the dishes author it, with the pause prefab where the home button sat
// and, after it in the scene, the dish's final button (drawn later by object order).
const char* const kHostScene = R"json({ "name": "PauseHost", "objects": [
  { "id": "served", "name": "Served", "components": [ { "type": "NextSceneCalling" } ] },
  { "name": "Canvas", "canvas": { "referenceResolution": [1920, 1080], "match": 0.5 },
    "children": [ { "name": "Backdrop", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] },
                    "image": { "color": "#f6e7c9" } },
                  { "prefab": "flow/pause_panel" },
                  { "prefab": "flow/big_button", "name": "Serve", "position": [560, -280], "rect": { "size": [440, 154] },
                    "button": { "onClick": [ { "target": "#served", "method": "ForSelectionScene", "int": 7 } ] } } ] } ] })json";

// Each test starts with a freshly loaded scene, the panel closed and the input ready.
class PausePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProvideAnalytics(tw.world(), std::make_shared<RecordingAnalytics>());
        // The audio clock reads unscaled time, so it doesn't stop when the panel sets the time
        // scale to 0.
        audio = &AudioService::Install(tw.world(),
                                       std::make_unique<HeadlessAudio>([this] { return tw->time().unscaledTime; }),
                                       AudioService::DefaultClipFolder());
        // Set to true so that the Home test can see it cleared; a flag that was already false
        // would prove nothing.
        GameManager::Instance().ChowinBool = true;
        // The loader returns an error text, and an empty one means success. A fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_EQ(tw.LoadSceneJson("PauseHost", kHostScene), "");
        tw.Frames(2);
        input = std::make_unique<test::TestInput>(tw);
        pause = FindAny(tw.world(), "Pause")->GetComponent<PausePanel>();
        ASSERT_NE(pause, nullptr);
    }

    // The position is worked out afresh on every tap, and the tap is sent there whether or not
    // something covers the control.
    void Tap(const std::string& name) {
        const Vec2 screen = CentreOf(tw.world(), name);
        input->Tap(Camera::MainView(tw.world()).ScreenToWorld(Vec3{screen.x, screen.y, 0}).xy());
    }
    bool PanelShown() { return FindAny(tw.world(), "Pause panel")->activeInHierarchy(); }
    // The reference points into the Image component, so use it before another scene is loaded.
    const std::string& SpriteOf(const std::string& name) {
        return FindAny(tw.world(), name)->GetComponent<ui::Image>()->sprite;
    }

    // Declared first and so destroyed last: the input is built on this world and must go before
    // it.
    test::TestWorld tw;
    AudioService* audio = nullptr;
    // Not owned. It belongs to the scene loaded in SetUp, so don't use it after a test loads
    // another one.
    PausePanel* pause = nullptr;
    std::unique_ptr<test::TestInput> input;
};

TEST_F(PausePanelTest, OpeningFreezesTheDishAndResumeGivesTheTimeBack) {
    EXPECT_FALSE(PanelShown());
    tw->time().timeScale = 0.5f;  // a slowed clock comes back as it was, not as 1
    Tap("Pause button");
    EXPECT_TRUE(pause->isOpen());
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(tw->time().timeScale, 0);

    // Compared for exact equality below: even a tiny advance during the paused second fails the
    // test.
    const double frozenAt = tw->time().time;
    tw.Step(1);
    EXPECT_EQ(tw->time().time, frozenAt) << "no game time passes while paused";

    Tap("Resume");
    EXPECT_FALSE(pause->isOpen());
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(tw->time().timeScale, 0.5f);
    tw.Step(1);
    EXPECT_GT(tw->time().time, frozenAt);
}

// The open panel stacks above every control of the scene whatever the scene's object order: the
// final button after it in the file takes no tap while paused, and works once the panel is closed.
TEST_F(PausePanelTest, TheOpenPanelCoversEveryControlOfTheScene) {
    Tap("Pause button");
    ASSERT_TRUE(PanelShown());
    // Cleared first, as the shared instance may still hold a 7 from an earlier tap on Serve.
    GameManager::Instance().sceneNumber2 = 0;
    Tap("Serve");
    EXPECT_EQ(GameManager::Instance().sceneNumber2, 0) << "the tap fell on the panel";
    Tap("Resume");
    // The same tap as before, now with the panel closed. The 7 comes from the button's onClick in
    // the scene text, and shows that the first tap failed because of the panel and not for a bad
    // position.
    Tap("Serve");
    EXPECT_EQ(GameManager::Instance().sceneNumber2, 7);
}

TEST_F(PausePanelTest, TheBackKeyOpensThePanelAndClosesItAgain) {
    input->BackKey();
    EXPECT_TRUE(pause->isOpen());
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(tw->time().timeScale, 0);
    input->BackKey();
    EXPECT_FALSE(pause->isOpen());
    EXPECT_FALSE(PanelShown());
    // Back to 1 because this test never changed the scale before opening.
    EXPECT_EQ(tw->time().timeScale, 1);
}

TEST_F(PausePanelTest, TheSwitchesMuteShowTheirStateAndAreStored) {
    const Voice music = audio->Play(audio->Clip("boil_loop.wav"), {1, true, AudioGroup::Music});
    // The cast holds because SetUp installed a HeadlessAudio as the device.
    auto& device = static_cast<HeadlessAudio&>(audio->device());
    // The music must be audible to begin with, or the zero checked after the tap would mean
    // nothing.
    ASSERT_GT(device.AudibleVolume(music), 0);
    Tap("Pause button");
    EXPECT_EQ(SpriteOf("Sound"), "ui/round_sound_on.svg");
    EXPECT_EQ(SpriteOf("Music"), "ui/round_music_on.svg");

    Tap("Music");
    EXPECT_FALSE(audio->musicOn());
    EXPECT_TRUE(audio->soundOn()) << "each switch is its own";
    EXPECT_EQ(device.AudibleVolume(music), 0) << "the playing music goes quiet at once";
    EXPECT_EQ(SpriteOf("Music"), "ui/round_music_off.svg");
    EXPECT_EQ(SpriteOf("Sound"), "ui/round_sound_on.svg");
    Tap("Sound");
    EXPECT_FALSE(audio->soundOn());
    EXPECT_EQ(SpriteOf("Sound"), "ui/round_sound_off.svg");
    // The fallback is 1, so a 0 can only come from a stored value. The last check of this test
    // uses a fallback of 0 for the same reason.
    EXPECT_EQ(tw->settings().GetInt(AudioService::kSoundKey, 1), 0);
    EXPECT_EQ(tw->settings().GetInt(AudioService::kMusicKey, 1), 0);

    // A later start of the game reads them back, and the panel shows them from its first frame.
    AudioService& again = AudioService::Install(tw.world(), std::make_unique<HeadlessAudio>([] { return 0.0; }),
                                                AudioService::DefaultClipFolder());
    EXPECT_FALSE(again.soundOn());
    EXPECT_FALSE(again.musicOn());
    ASSERT_EQ(tw.LoadSceneJson("PauseHost", kHostScene), "");
    tw.Frames(2);
    // Read while the reloaded panel is still closed, so the pictures must be set before anyone
    // opens it.
    EXPECT_EQ(SpriteOf("Sound"), "ui/round_sound_off.svg");
    EXPECT_EQ(SpriteOf("Music"), "ui/round_music_off.svg");

    Tap("Pause button");
    Tap("Music");
    EXPECT_TRUE(again.musicOn());
    EXPECT_EQ(SpriteOf("Music"), "ui/round_music_on.svg");
    EXPECT_EQ(tw->settings().GetInt(AudioService::kMusicKey, 0), 1);
}

TEST_F(PausePanelTest, HomeGoesToTheDishSelectionWithTheFlagsClearedAndTheClockRunning) {
    Tap("Pause button");
    Tap("Home");
    EXPECT_EQ(tw->time().timeScale, 1);
    EXPECT_FALSE(PanelShown());
    // SetUp made this true, so the Home button's path is what cleared it.
    EXPECT_FALSE(GameManager::Instance().ChowinBool);
    EXPECT_EQ(GameManager::Instance().sceneNumber, 1);
    EXPECT_TRUE(FindAny(tw.world(), "Pause")->GetComponent<NextSceneCalling>()->IsInvoking("CAllingnextScene2"))
        << "on to the loading scene, on the running clock";
}

TEST_F(PausePanelTest, LeavingTheSceneWhilePausedGivesTheTimeBack) {
    Tap("Pause button");
    ASSERT_EQ(tw->time().timeScale, 0);
    // Nobody taps Resume here: replacing the scene has to restore the scale by itself, or the next
    // scene would start frozen.
    ASSERT_EQ(tw.LoadSceneJson("Elsewhere", R"({ "name": "Elsewhere", "objects": [] })"), "");
    EXPECT_EQ(tw->time().timeScale, 1);
}

// The open panel, sound switched off, as the headless app draws it. The picture goes to $WS_PAUSE_SHOT, or
// /tmp/pause_panel_open.png.
TEST(PausePanelShotTest, TheOpenPanelIsDrawnOverTheScene) {
    test::TestWorld tw;
    ProvideAnalytics(tw.world(), std::make_shared<RecordingAnalytics>());
    const char* keep = std::getenv("WS_PAUSE_SHOT");
    // A variable that is set but empty counts as unset.
    const std::string shot = keep && *keep ? keep : "/tmp/pause_panel_open.png";
    // An old picture would satisfy the existence check at the end. Removing a file that isn't
    // there is no error.
    std::filesystem::remove(shot);
    DisplayOptions options;
    options.headless = true;
    options.assetsDir = WS_ASSETS_DIR;
    options.dataDir = tw.dataDir();
    options.screenshot = shot;
    std::string error;
    auto backend = test::StartSdlHeadless(tw.world(), options, &error);
    ASSERT_NE(backend, nullptr) << error;
    backend->SetRenderEveryFrame(true);
    InputSource& input = InputState::Install(tw.world()).source();
    ASSERT_EQ(tw.LoadSceneJson("PauseHost", kHostScene), "");
    auto frame = [&] { test::RunFrame(*backend, tw.world()); };
    frame();
    // Unlike the fixture's Tap, this pushes raw mouse events in screen pixels, with no camera
    // conversion. Press and release each get a frame of their own.
    auto click = [&](const char* name) {
        const Vec2 at = CentreOf(tw.world(), name);
        input.Push(RawInput::Mouse(RawInput::Kind::Down, at));
        frame();
        input.Push(RawInput::Mouse(RawInput::Kind::Up, at));
        frame();
    };
    click("Pause button");
    click("Sound");  // one switch of each state in the picture
    frame();
    EXPECT_TRUE(FindAny(tw.world(), "Pause panel")->activeInHierarchy());
    EXPECT_FALSE(AudioService::Of(tw.world()).soundOn());
    // The picture is looked for only once Finish has succeeded; otherwise the test stops here with
    // the backend's error text.
    ASSERT_TRUE(backend->Finish(tw.world(), &error)) << error;
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace ws
