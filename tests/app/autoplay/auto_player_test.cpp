// The automated player where the game's ads and consent form are on screen: it answers the form
// and closes full-screen ads by the button they draw, through the input path as a finger would; a
// press that went nowhere is made again; with a seed it takes what the selection screen offers,
// locks too, and a lock's video opens it.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "app/autoplay/auto_player.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/camera.h"
#include "platform/engine/input/input_capture.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/services.h"
#include "platform/render/recording_renderer.h"
#include "platform/render/render_system.h"
#include "platform/services/ads/ad_overlay.h"
#include "platform/services/ads/simulated_ads.h"
#include "platform/services/analytics/recording_analytics.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

class Online : public ReachabilityService {
public:
    Reachability Current() override { return Reachability::ViaLocalNetwork; }
};

// A world as the app sets it up, with the simulated networks and their ads drawn. Input comes in
// half the pixels the overlay lays out in, as on a screen of high density: a press aimed at the
// layout's pixels would miss.
struct AdsOnScreen {
    explicit AdsOnScreen(const std::string& adsJson, uint64_t seed = 1) : tw(seed), in(tw) {
        ProvideAnalytics(tw.world(), std::make_shared<RecordingAnalytics>());
        tw->Provide<ReachabilityService>(std::make_shared<Online>());
        std::string error;
        auto config = ParseAdsConfig(adsJson, "test", &error);
        EXPECT_TRUE(config) << error;
        ads = InstallSimulatedAds(tw.world(), *config);
        tw->Provide<Renderer>(std::make_shared<RecordingRenderer>(PixelSize{1280, 720}, false));
        Camera::SetScreen(tw.world(), {640, 360});
        tw->AddSystem(std::make_unique<RenderSystem>());
        AdOverlay::Install(tw.world());
    }
    // Plays until `done`, at most `seconds` of real time; false when it ran out or the player stopped.
    template <class Done>
    bool PlayUntil(AutoPlayer& player, Done done, double seconds) {
        const double until = tw->time().unscaledTime + seconds;
        while (!done()) {
            if (tw->time().unscaledTime > until || player.BeforeFrame() != AutoPlayer::State::Playing) return false;
            tw.Frames(1);
        }
        return true;
    }
    test::TestWorld tw;
    test::TestInput in;
    SimulatedAds ads;
};

AutoPlayer::Options Quiet(std::optional<uint64_t> choices = {}) {
    return {.choiceSeed = choices, .print = [](const std::string&) {}};
}

struct AdCase {
    const char* format;
    double countdown;
    bool closedByThePlayer;  // else it is sat out to its end, for the reward
};

void PrintTo(const AdCase& c, std::ostream* out) { *out << c.format << " of " << c.countdown << " s"; }

class ClosingAds : public ::testing::TestWithParam<AdCase> {};

TEST_P(ClosingAds, AFullScreenAdIsClosedByItsButtonOnceLookedAtOrOnceItsRewardIsEarned) {
    const AdCase& c = GetParam();
    AdsOnScreen w(std::string(R"({"primary": {"formats": {")") + c.format + R"(": {"loadLatency": 0.1, "countdown": )" +
                  std::to_string(c.countdown) + "}}}}");
    ASSERT_EQ(w.tw.LoadSceneJson("Idle", R"({ "objects": [ { "name": "Nothing" } ] })"), "");
    std::shared_ptr<FullScreenAd> ad;
    std::mutex m;
    auto keep = [&](auto loaded, std::optional<LoadAdError>) {
        std::lock_guard lock(m);
        ad = loaded;
    };
    std::atomic<bool> rewarded = false;
    if (c.closedByThePlayer) w.ads.primary->LoadInterstitial("inter", {}, keep);
    else w.ads.primary->LoadRewarded("video", {}, keep);
    w.tw.Step(0.2);
    {
        std::lock_guard lock(m);
        ASSERT_TRUE(ad);
        if (auto inter = std::dynamic_pointer_cast<InterstitialAd>(ad)) inter->Show();
        if (auto video = std::dynamic_pointer_cast<RewardedAd>(ad)) video->Show([&](const Reward&) { rewarded = true; });
    }
    const double shown = w.tw->time().unscaledTime;
    AutoPlayer player(w.tw.world(), Quiet());
    ASSERT_TRUE(w.PlayUntil(player, [&] { return !w.ads.screen->busy(); }, c.countdown + 5)) << player.stuckReason();
    const double up = w.tw->time().unscaledTime - shown;
    if (c.closedByThePlayer) {
        EXPECT_LT(up, 4) << "closed long before its countdown of " << c.countdown << " s";
        EXPECT_EQ(player.tally().closeTaps, 1);
    } else {
        EXPECT_GE(up, c.countdown - 0.05) << "sat out to the end";
        w.tw.Frames(3);
        EXPECT_TRUE(rewarded);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ClosingAds,
                         ::testing::Values(AdCase{"interstitial", 60, true}, AdCase{"rewarded", 8, false}),
                         [](const ::testing::TestParamInfo<AdCase>& c) { return std::string(c.param.format); });

TEST(AdsThatStayUp, AreReportedAsStuckWhenTheirCloseButtonDoesNotClose) {
    AdsOnScreen w(R"({"primary": {"formats": {"interstitial": {"loadLatency": 0.1, "countdown": 1000}}}})");
    ASSERT_EQ(w.tw.LoadSceneJson("Idle", R"({ "objects": [ { "name": "Nothing" } ] })"), "");
    std::shared_ptr<InterstitialAd> ad;
    std::mutex m;
    w.ads.primary->LoadInterstitial("inter", {}, [&](std::shared_ptr<InterstitialAd> loaded, std::optional<LoadAdError>) {
        std::lock_guard lock(m);
        ad = loaded;
    });
    w.tw.Step(0.2);
    std::lock_guard lock(m);
    ad->Show();
    // The close button's presses go nowhere: the ad's input is taken before it.
    struct Deaf : InputCapture {
        bool CapturesScreen() override { return true; }
        bool CapturesPointAt(Vec2) override { return true; }
        void OnCapturedPointer(const PointerEvent&) override {}
        void OnCapturedBackKey() override {}
    } deaf;
    w.tw.Frames(1);
    InputState::Install(w.tw.world()).SetCapture(&deaf);
    std::string said;
    AutoPlayer player(w.tw.world(), {.stuckSeconds = 20, .print = [&](const std::string& line) { said = line; }});
    EXPECT_FALSE(w.PlayUntil(player, [] { return false; }, 60));
    InputState::Install(w.tw.world()).SetCapture(nullptr);
    EXPECT_EQ(player.state(), AutoPlayer::State::Stuck);
    EXPECT_EQ(said, "autoplay: stuck in Idle under a full-screen ad that its close button does not close");
    EXPECT_GE(player.tally().closeTaps, 5) << "pressed again now and then";
}

TEST(ConsentForm, ThePlayerAnswersItFirstAcceptingOrWithASeedEitherWay) {
    std::set<std::string> answers;
    for (std::optional<uint64_t> choices : {std::optional<uint64_t>(), std::optional<uint64_t>(1),
                                            std::optional<uint64_t>(2), std::optional<uint64_t>(3),
                                            std::optional<uint64_t>(4)}) {
        AdsOnScreen w(R"({"consent": {"geography": "EEA"}})");
        ASSERT_EQ(w.tw.LoadGameScene("Splash"), "");
        AutoPlayer player(w.tw.world(), Quiet(choices));
        Settings& settings = w.tw->settings();
        ASSERT_TRUE(w.PlayUntil(player, [&] { return settings.HasKey(SimulatedConsentService::kChoiceKey); }, 5));
        const std::string answer = settings.GetString(SimulatedConsentService::kChoiceKey);
        if (!choices) {
            EXPECT_EQ(answer, "Accepted");
        }
        answers.insert(answer);
        EXPECT_EQ(player.tally().consentAnswers, 1);
        ASSERT_TRUE(w.PlayUntil(player, [&] { return w.tw->scenes().activeSceneName() == "0.MainMenu"; }, 20));
    }
    EXPECT_EQ(answers, (std::set<std::string>{"Accepted", "Declined"}));
}

// Something comes up under the finger as it lands (an ad, a banner) and takes the press.
class TakesOnePress : public InputCapture {
public:
    bool CapturesScreen() override { return false; }
    bool CapturesPointAt(Vec2) override { return taken_++ == 0; }
    void OnCapturedPointer(const PointerEvent&) override {}
    void OnCapturedBackKey() override {}

private:
    int taken_ = 0;
};

TEST(Buttons, APressThatWentNowhereIsMadeAgain) {
    AdsOnScreen w(R"({"primary": {"formats": {"appOpen": {"fillRate": 0}}}})");
    ASSERT_EQ(w.tw.LoadGameScene("0.MainMenu"), "");
    TakesOnePress swallow;
    InputState::Install(w.tw.world()).SetCapture(&swallow);
    AutoPlayer player(w.tw.world(), Quiet());
    EXPECT_TRUE(w.PlayUntil(player, [&] { return w.tw->scenes().activeSceneName() != "0.MainMenu"; }, 30))
        << player.stuckReason();
    InputState::Install(w.tw.world()).SetCapture(nullptr);
}

// With a seed the player takes locks too, sits their videos out and comes back to the open dish.
TEST(Choices, WithASeedThePlayerTakesLocksAndTheirVideosOpenThem) {
    const char* keys[] = {"WatchAd (1)", "WatchAd (2)", "WatchAd (3)"};
    int opened = 0;
    std::set<int> dishes;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        AdsOnScreen w(R"({"primary": {"formats": {"rewarded": {"loadLatency": 0.1, "countdown": 3},
                                                   "interstitial": {"fillRate": 0}, "appOpen": {"fillRate": 0}}}})",
                      seed);
        ASSERT_EQ(w.tw.LoadGameScene("Splash"), "");  // where the ad manager lives
        w.tw.Step(7);
        ASSERT_EQ(w.tw.LoadGameScene("1_DishSelect"), "");
        AutoPlayer player(w.tw.world(), Quiet(seed));
        EXPECT_TRUE(w.PlayUntil(player, [&] { return w.tw->scenes().activeSceneName() != "1_DishSelect"; }, 120))
            << player.stuckReason();
        for (const char* key : keys) opened += IsUnlocked(w.tw->settings(), key);
        dishes.insert(GameManager::Instance().sceneNumber2);
        EXPECT_EQ(player.tally().closeTaps, 0) << "a rewarded video is sat out";
    }
    EXPECT_GE(opened, 1) << "some seed took a lock, and its video opened it";
    EXPECT_GE(dishes.size(), 2u) << "not always the first dish";
}

}  // namespace
}  // namespace ws
