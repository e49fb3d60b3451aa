#pragma once
// The world a dish scene's tests play in: a test world with the scripted pointer, the all-knowing
// automated player and the services a test asks for; and DishTest, the fixture that loads a
// dish's scene and reaches its controller.
//
//   class CongeeTest : public test::DishTest<CongeeBoiling> {
//   protected:
//       CongeeTest() : DishTest("7_Congee", {.sound = true}) {}
//   };
//   TEST_F(CongeeTest, ...) { ASSERT_TRUE(PlayUntil([&] { return dish()->steps() == 5; })); }

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay/auto_player.h"
#include "game/audio/sound_manager.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/headless_audio.h"
#include "platform/engine/game_object.h"
#include "platform/engine/services.h"
#include "platform/engine/world.h"
#include "platform/services/analytics/recording_analytics.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws::test {

// What a dish world has besides the pointer and the player, and how its PlayUntil plays.
struct DishOptions {
    bool analytics = false;      // a recording analytics service, as the app provides one
    bool online = false;         // reachability that reports a local network
    bool sound = false;          // the game's clips on the silent device, which keeps what played
    bool liftAfterPlay = false;  // PlayUntil ends with the finger lifted (one frame more)
    double playLimit = 150;      // game seconds PlayUntil gives the player
    uint64_t seed = 1;
};

class OnlineReachability : public ReachabilityService {
public:
    Reachability Current() override { return Reachability::ViaLocalNetwork; }
};

class DishWorld {
public:
    explicit DishWorld(DishOptions options = {}) : tw(options.seed), in(tw), options_(options) {
        if (options.analytics) ProvideAnalytics(tw.world(), std::make_shared<RecordingAnalytics>());
        if (options.online) tw->Provide<ReachabilityService>(std::make_shared<OnlineReachability>());
        if (options.sound) {
            auto device = std::make_unique<HeadlessAudio>([this] { return tw->time().unscaledTime; });
            sound_ = device.get();
            AudioService::Install(tw.world(), std::move(device), AudioService::DefaultClipFolder());
        }
    }

    // Loads a scene of the game's assets and runs its first frame; the load error, or empty.
    std::string Load(const std::string& scene) {
        std::string error = tw.LoadGameScene(scene);
        if (error.empty()) tw.Frames(1);
        return error;
    }

    // The all-knowing player (or `by`) plays until `done` holds, which is checked before each
    // frame; false if the player stopped, or `done` did not hold within the play limit.
    template <class F>
    bool PlayUntil(F&& done) {
        return PlayUntil(done, player);
    }
    template <class F>
    bool PlayUntil(F&& done, AutoPlayer& by) {
        const double start = now();
        while (!done()) {
            if (now() - start > options_.playLimit || by.BeforeFrame() != AutoPlayer::State::Playing) return false;
            tw.Frames(1);
        }
        if (options_.liftAfterPlay) in.Release();  // the test goes on from a lifted finger
        return true;
    }
    // `by` plays on until it stops, or until the game clock reads `until` seconds.
    void PlayOut(AutoPlayer& by, double until) {
        while (now() < until && by.BeforeFrame() == AutoPlayer::State::Playing) tw.Frames(1);
    }

    // Waits for `done` without the player; the game seconds it took, or a negative number if it did
    // not hold within `limit`.
    template <class F>
    double WaitFor(F&& done, double limit) {
        const double start = now();
        while (!done()) {
            if (now() - start > limit) return -1;
            tw.Frames(1);
        }
        return now() - start;
    }

    // How many times `clip` has started on the silent device.
    int Played(const std::string& clip) const {
        if (!sound_) {
            ADD_FAILURE() << "this world has no sound device; ask for {.sound = true}";
            return 0;
        }
        int n = 0;
        for (const auto& p : sound_->played()) n += p.clip == clip;
        return n;
    }
    double now() { return tw->time().time; }
    const std::string& Scene() { return tw->scenes().activeSceneName(); }

    TestWorld tw;
    TestInput in;
    AutoPlayer player{tw.world(), {.print = [](const std::string&) {}}};

private:
    DishOptions options_;
    HeadlessAudio* sound_ = nullptr;
};

// The sound manager's looping channel is playing.
inline bool LoopPlaying() { return SoundManager::instance->loopSource->isPlaying(); }

// A dish's (steps, placements) counters, in the order they came.
using StepTrail = std::vector<std::pair<int, int>>;

// Adds the dish's counters to `trail` unless they are already its last entry; whether it did.
template <class Dish>
bool NoteSteps(StepTrail& trail, const Dish& dish) {
    const std::pair<int, int> counters{dish.steps(), dish.placements()};
    if (!trail.empty() && trail.back() == counters) return false;
    trail.push_back(counters);
    return true;
}

// Names the two ways an automated player plays, for a test parameter that picks one.
inline std::string WayOfPlaying(const ::testing::TestParamInfo<bool>& followHints) {
    return followHints.param ? "FollowingHints" : "KnowingEverything";
}

// What a dish's scene shows on its first frame: the dish, or a preparation stage that makes the
// dish's controller only when it is done.
enum class Opens { OnTheDish, OnThePreparation };

// A test on a dish scene of the game, loaded and past its first frame before the test body.
template <class Controller>
class DishTest : public ::testing::Test, public DishWorld {
protected:
    explicit DishTest(std::string scene, DishOptions options = {}, Opens opens = Opens::OnTheDish)
        : DishWorld(options), scene_(std::move(scene)), opens_(opens) {}

    void SetUp() override {
        ASSERT_EQ(Load(scene_), "");
        if (opens_ == Opens::OnTheDish) {
            ASSERT_NE(dish(), nullptr) << "no controller after the first frame";
        }
    }

    // The dish's controller; null while the scene has none.
    Controller* dish() { return Controller::instance.get(); }
    GameObject& Hint() { return *dish()->Indicator; }

    // The player (or `by`) plays until the final button shows, noting the dish's counters in
    // `seen` whenever they change.
    bool PlayToTheFinalButton(StepTrail& seen) { return PlayToTheFinalButton(seen, player); }
    bool PlayToTheFinalButton(StepTrail& seen, AutoPlayer& by) {
        return PlayUntil(
            [&] {
                if (!dish()) return false;
                NoteSteps(seen, *dish());
                return dish()->finalBtn->activeSelf();
            },
            by);
    }

private:
    std::string scene_;
    Opens opens_;
};

}  // namespace ws::test
