// The simulated ad networks: lifecycle, timing, seeded fill, failures, threads, scripted mode,
// and the config files that drive them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/ads/simulated_ads.h"
#include "platform/services/reachability.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Every callback appends a line; callbacks come from the network's thread, the test reads once
// the frame that raised them is over.
class EventLog {
public:
    // Line and thread id are stored under one lock, so the two lists keep matching indexes.
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        threads_.push_back(std::this_thread::get_id());
    }
    // Returns a copy, so the caller can compare or iterate without holding the lock while
    // callbacks go on adding.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::thread::id> threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    // Counts whole-line matches, not prefixes: "reward" does not count a line "reward gems 3".
    int Count(const std::string& line) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
    }
    // Empties the lines and their threads together, so a later thread check covers just the events
    // since the clear.
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
        threads_.clear();
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::thread::id> threads_;
};

// Turns a value into one comparable line: 2500 micros in EUR with estimated precision gives "paid
// 2500 EUR Estimated".
std::string PaidLine(const AdValue& v) {
    return "paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + " " +
           std::string(AdValuePrecisionName(v.precision));
}

// Subscribes a log to the ad's events. The handlers hold the log by reference, so it must outlive
// every event the ad still raises, and recording the same ad twice would double its lines. A
// reward is not among these events; it comes through the callback given to Show.
void Record(FullScreenAd& ad, EventLog& log) {
    auto& e = ad.events();
    e.paid.Add([&log](const AdValue& v) { log.Add(PaidLine(v)); });
    e.impressionRecorded.Add([&log] { log.Add("impression"); });
    e.clicked.Add([&log] { log.Add("clicked"); });
    e.fullScreenOpened.Add([&log] { log.Add("opened"); });
    e.fullScreenClosed.Add([&log] { log.Add("closed"); });
    e.fullScreenFailed.Add(
        [&log](const AdError& error) { log.Add("failed " + std::string(AdErrorCodeName(error.code))); });
}

// The banner version uses the same wording for shared events, so tests can compare both kinds of
// ad alike, and adds the load results, which a banner reports as events instead of through a
// completion.
void Record(BannerView& view, EventLog& log) {
    auto& e = view.events();
    e.loaded.Add([&log] { log.Add("loaded"); });
    e.loadFailed.Add([&log](const LoadAdError& error) {
        log.Add("load failed " + std::string(AdErrorCodeName(error.code)));
    });
    e.paid.Add([&log](const AdValue& v) { log.Add(PaidLine(v)); });
    e.impressionRecorded.Add([&log] { log.Add("impression"); });
    e.clicked.Add([&log] { log.Add("clicked"); });
    e.fullScreenOpened.Add([&log] { log.Add("opened"); });
    e.fullScreenClosed.Add([&log] { log.Add("closed"); });
}

// Keeps what it is given; closes at the end of the countdown unless told to keep it up.
class TestPresenter : public FullScreenAdPresenter {
public:
    // Holding a shared pointer keeps the shown ad reachable, so a test can play the viewer by
    // calling Click or Close on it.
    void Present(const std::shared_ptr<ShownAd>& ad) override { shown.push_back(ad); }
    // The countdown is counted before closing, so countdownsOver tells an ad that ran to its end
    // from one closed early. With closeAtEnd off the ad stays up until the test closes it.
    void OnCountdownOver(ShownAd& ad) override {
        ++countdownsOver;
        if (closeAtEnd) ad.Close();
    }
    // Null until something has been presented. An ad that has closed is still returned, which lets
    // tests ask it whether it is closed.
    std::shared_ptr<ShownAd> last() const { return shown.empty() ? nullptr : shown.back(); }

    std::vector<std::shared_ptr<ShownAd>> shown;
    bool closeAtEnd = true;
    int countdownsOver = 0;
};

// What a load's completion delivered. The answered flag is separate because a completion may carry
// neither an ad nor an error, which would otherwise look like no answer at all.
template <class Ad>
struct Loaded {
    std::shared_ptr<Ad> ad;
    std::optional<LoadAdError> error;
    bool answered = false;
    std::thread::id thread;
};

// Base for the network tests: Install builds the networks from a JSON text, the Load helpers start
// a load and return at once, and the test steps the world until the answer is due.
class SimulatedAdsTest : public ::testing::Test {
protected:
    void Install(const std::string& json) {
        std::string error;
        auto config = ParseAdsConfig(json, "test", &error);
        ASSERT_TRUE(config) << error;
        ads = InstallSimulatedAds(world.world(), *config);
        // Sends full-screen ads to the test's presenter, so no drawing or input is needed to show
        // and close them.
        ads.screen->SetPresenter(&presenter);
    }
    SimulatedPrimaryNetwork& primary() { return *ads.primary; }

    // The completion runs on the network's thread; the test reads the result after the frame.
    template <class Ad, class LoadFn>
    std::shared_ptr<Loaded<Ad>> LoadWith(LoadFn load, std::string unit) {
        // The completion shares ownership of the result, so an answer that comes late still writes
        // to live memory even if the test has dropped its copy.
        auto result = std::make_shared<Loaded<Ad>>();
        load(std::move(unit), AdRequest{},
             [result](std::shared_ptr<Ad> ad, std::optional<LoadAdError> error) {
                 result->ad = std::move(ad);
                 result->error = std::move(error);
                 result->answered = true;
                 result->thread = std::this_thread::get_id();
             });
        return result;
    }
    std::shared_ptr<Loaded<InterstitialAd>> LoadInterstitial(std::string unit = "inter") {
        // A lambda wraps the member function so that LoadWith can call any of the network's Load
        // methods in the same way, with the unit and the completion forwarded.
        return LoadWith<InterstitialAd>(
            [this](auto&&... a) { primary().LoadInterstitial(std::forward<decltype(a)>(a)...); },
            std::move(unit));
    }
    std::shared_ptr<Loaded<RewardedAd>> LoadRewarded(std::string unit = "video") {
        return LoadWith<RewardedAd>(
            [this](auto&&... a) { primary().LoadRewarded(std::forward<decltype(a)>(a)...); },
            std::move(unit));
    }
    std::shared_ptr<Loaded<AppOpenAd>> LoadAppOpen(std::string unit = "open") {
        return LoadWith<AppOpenAd>(
            [this](auto&&... a) { primary().LoadAppOpen(std::forward<decltype(a)>(a)...); }, std::move(unit));
    }

    // Declared before the world and the ads, so it is destroyed after them and the pointer given
    // to the screen stays valid while they shut down.
    TestPresenter presenter;
    test::TestWorld world;
    SimulatedAds ads;
    // Taken while the fixture is constructed, on the thread that runs the test body; callback
    // threads are compared with it.
    const std::thread::id mainThread = std::this_thread::get_id();
};

// --- loading ---

TEST_F(SimulatedAdsTest, LoadsTakeTheirLatencyAndAnswerOnTheNetworksThread) {
    Install(
        R"({"primary": {"formats": {"interstitial": {"loadLatency": 2}, "banner": {"loadLatency": 2}}}})");
    auto inter = LoadInterstitial();
    EventLog bannerLog;
    auto banner = primary().CreateBannerView("bar", AdSize::Banner(), AdPosition::Bottom);
    Record(*banner, bannerLog);
    banner->LoadAd({});

    // 1.9 s is just short of the 2 s latency, and the 0.2 s step further down takes the clock to
    // 2.1 s, just past it.
    world.Step(1.9);
    EXPECT_FALSE(inter->answered);
    EXPECT_TRUE(bannerLog.lines().empty());

    world.Step(0.2);
    ASSERT_TRUE(inter->answered);
    ASSERT_TRUE(inter->ad);
    EXPECT_FALSE(inter->error);
    EXPECT_TRUE(inter->ad->CanShowAd());
    EXPECT_NE(inter->thread, mainThread);
    ASSERT_FALSE(bannerLog.lines().empty());
    // Only the first line is checked, because a visible banner goes on to record its impression
    // and paid event.
    EXPECT_EQ(bannerLog.lines().front(), "loaded");
    for (std::thread::id t : bannerLog.threads()) EXPECT_NE(t, mainThread);
}

TEST_F(SimulatedAdsTest, ResponseInfoNamesTheRequestAndTheAdaptersTried) {
    Install(
        R"({"seed": 3, "primary": {"adapters": ["First", "Second", "Third"], "formats": {"interstitial": {"loadLatency": 0.1}}}})");
    auto inter = LoadInterstitial();
    world.Step(0.2);
    ASSERT_TRUE(inter->ad);
    const ResponseInfo info = inter->ad->GetResponseInfo();
    EXPECT_FALSE(info.responseId.empty());
    ASSERT_FALSE(info.adapterResponses.empty());
    // The waterfall stops at the adapter that filled; the ones before it had nothing.
    const AdapterResponse& last = info.adapterResponses.back();
    EXPECT_EQ(last.adapterClassName, info.mediationAdapterClassName);
    EXPECT_FALSE(last.error);
    // i + 1 < size leaves out the last entry, the one that filled, without subtracting from an
    // unsigned size.
    for (size_t i = 0; i + 1 < info.adapterResponses.size(); ++i)
        EXPECT_EQ(info.adapterResponses[i].error, AdErrorCode::NoFill);
    EXPECT_NE(info.ToString().find(info.responseId), std::string::npos);
}

// The fills of 200 loads, in order.
std::vector<bool> FillSequence(uint64_t seed) {
    // A world of its own for each call, so no earlier draws can influence the sequence and the
    // seed is the one thing that differs between calls.
    test::TestWorld world;
    AdsConfig config = AdsConfig::Defaults();
    config.seed = seed;
    config.primary.formats[AdFormat::Interstitial].fillRate = 0.3;
    // Equal minimum and maximum fix the latency, so all 200 loads are due within the single 0.2 s
    // step below.
    config.primary.formats[AdFormat::Interstitial].loadLatency = {0.1, 0.1};
    SimulatedAds ads = InstallSimulatedAds(world.world(), config);
    std::vector<bool> fills;
    std::mutex mutex;
    // The completions write to locals by reference, so they must all have run before the function
    // returns.
    for (int i = 0; i < 200; ++i)
        ads.primary->LoadInterstitial("inter", {},
                                      [&](std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError>) {
                                          std::lock_guard lock(mutex);
                                          fills.push_back(ad != nullptr);
                                      });
    world.Step(0.2);
    return fills;
}

TEST(SimulatedAdsFill, FillRateIsRespectedAndASeedRepeatsTheRun) {
    const std::vector<bool> first = FillSequence(42);
    ASSERT_EQ(first.size(), 200u);
    const long fills = std::count(first.begin(), first.end(), true);
    EXPECT_GT(fills, 35);  // 60 expected; these bounds are over 4 standard deviations wide
    EXPECT_LT(fills, 85);
    // Compares the full order of fills, not just their number; two seeds could easily give the
    // same count.
    EXPECT_EQ(FillSequence(42), first);
    EXPECT_NE(FillSequence(43), first);
}

// One way for a load to fail. The same unit and the same expected code serve an interstitial and a
// banner view, so a config that causes the failure has to set it for both formats.
struct LoadFailureCase {
    const char* name;
    const char* config;
    const char* unit;
    bool offline;
    AdErrorCode expected;
};
// GoogleTest finds this through the argument's namespace and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const LoadFailureCase& c, std::ostream* out) { *out << c.name; }

class LoadFailures : public SimulatedAdsTest, public ::testing::WithParamInterface<LoadFailureCase> {};

TEST_P(LoadFailures, BannersAndFullScreenAdsFailWithTheUsualCodes) {
    const LoadFailureCase& c = GetParam();
    Install(c.config);
    // Provided after the networks are installed, so reachability has to be looked up when a load
    // is made and not remembered from installation.
    if (c.offline) world->Provide<ReachabilityService>(std::make_shared<OfflineReachability>());
    auto inter = LoadInterstitial(c.unit);
    EventLog log;
    auto banner = primary().CreateBannerView(c.unit, AdSize::MediumRectangle(), AdPosition::Center);
    Record(*banner, log);
    banner->LoadAd({});
    // Long enough for the cases that give no latency of their own and run on the default one.
    world.Step(3);

    ASSERT_TRUE(inter->answered);
    EXPECT_FALSE(inter->ad);
    ASSERT_TRUE(inter->error);
    EXPECT_EQ(inter->error->code, c.expected);
    // Comparing the whole log also proves that a failed load raises no loaded, impression or paid
    // line.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"load failed " + std::string(AdErrorCodeName(c.expected))});
    EXPECT_FALSE(banner->GetResponseInfo());
}

// The last argument names each test after its case, so the names may contain only letters, digits
// and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Codes, LoadFailures,
    ::testing::Values(
        LoadFailureCase{"Offline", "{}", "unit", true, AdErrorCode::NetworkError},
        LoadFailureCase{"EmptyUnit", "{}", "", false, AdErrorCode::InvalidRequest},
        LoadFailureCase{
            "NoFill",
            R"({"primary": {"formats": {"interstitial": {"fillRate": 0}, "mediumRectangle": {"fillRate": 0}}}})",
            "unit", false, AdErrorCode::NoFill},
        LoadFailureCase{
            "Internal",
            R"({"primary": {"formats": {"interstitial": {"internalErrorRate": 1}, "mediumRectangle": {"internalErrorRate": 1}}}})",
            "unit", false, AdErrorCode::Internal}),
    [](const auto& c) { return std::string(c.param.name); });

// One impression is allowed per 60 s. The first show uses it up, so the next load, about two
// seconds later, gets the ordinary NoFill code instead of one of its own.
TEST_F(SimulatedAdsTest, AFrequencyCapGivesNoFillUntilItsWindowHasPassed) {
    Install(R"({"primary": {"formats": {"interstitial": {"loadLatency": 0.1, "countdown": 1,
                "frequencyCap": {"impressions": 1, "perSeconds": 60}}}}})");
    auto first = LoadInterstitial();
    world.Step(0.2);
    ASSERT_TRUE(first->ad);
    first->ad->Show();
    world.Step(2);  // shown, impression counted, closed at the end
    ASSERT_TRUE(presenter.last() && presenter.last()->closed());

    auto capped = LoadInterstitial();
    world.Step(0.2);
    ASSERT_TRUE(capped->error);
    EXPECT_EQ(capped->error->code, AdErrorCode::NoFill);

    // Counted from the impression, this step alone passes the 60 s window, so the cap no longer
    // applies.
    world.Step(60);
    auto later = LoadInterstitial();
    world.Step(0.2);
    EXPECT_TRUE(later->ad);
}

// --- showing full-screen ads ---

TEST_F(SimulatedAdsTest, AShownInterstitialOpensRecordsAnImpressionWithItsValueAndClosesAtTheEnd) {
    // The eCPM is the price of a thousand impressions: 2.5 / 1000 = 0.0025 EUR for one, which is
    // the 2500 micros expected in the paid line.
    Install(R"({"currency": "EUR", "precision": "Estimated",
                "primary": {"formats": {"interstitial": {"loadLatency": 0.1, "countdown": 5, "ecpm": 2.5}}}})");
    auto inter = LoadInterstitial();
    world.Step(0.2);
    ASSERT_TRUE(inter->ad);
    EventLog log;
    Record(*inter->ad, log);
    inter->ad->Show();
    // Show uses the ad up at once, before any frame has run.
    EXPECT_FALSE(inter->ad->CanShowAd());
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.last()->info().format, AdFormat::Interstitial);
    EXPECT_EQ(ads.screen->current(), presenter.last());

    world.Step(4.5);
    // "closed" is still absent at 4.5 of the 5 seconds, while the impression and its value have
    // long been reported.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"opened", "impression", "paid 2500 EUR Estimated"}));
    // The tolerance leaves room for time advancing in whole frames.
    EXPECT_NEAR(presenter.last()->remainingSeconds(), 0.5, 0.05);

    // Takes the show to 5.5 s, past the countdown; the presenter then closes the ad, which frees
    // the screen.
    world.Step(1);
    EXPECT_EQ(presenter.countdownsOver, 1);
    EXPECT_EQ(log.lines().back(), "closed");
    EXPECT_FALSE(ads.screen->busy());
    for (std::thread::id t : log.threads()) EXPECT_NE(t, mainThread);
}

TEST_F(SimulatedAdsTest, ThePlayerClosingOrTappingTheAdIsReported) {
    // A countdown of 30 s is far longer than the test runs, so the close can come only from the
    // explicit Close call.
    Install(R"({"primary": {"formats": {"interstitial": {"loadLatency": 0.1, "countdown": 30}}}})");
    auto inter = LoadInterstitial();
    world.Step(0.2);
    EventLog log;
    Record(*inter->ad, log);
    inter->ad->Show();
    world.Step(1);
    presenter.last()->Click();
    world.Step(0.1);
    presenter.last()->Close();
    world.Step(0.1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"opened", "impression", "paid 2000 USD Precise",
                                                     "clicked", "closed"}));
    // Closing by hand must not be reported to the presenter as a finished countdown.
    EXPECT_EQ(presenter.countdownsOver, 0);
}

// A code that a refused show should report; the test body sets up the situation that belongs to
// it.
struct ShowFailureCase {
    const char* name;
    AdErrorCode expected;
};
void PrintTo(const ShowFailureCase& c, std::ostream* out) { *out << c.name; }

class ShowFailures : public SimulatedAdsTest, public ::testing::WithParamInterface<ShowFailureCase> {};

TEST_P(ShowFailures, AShowThatCannotHappenFailsWithItsCode) {
    const AdErrorCode expected = GetParam().expected;
    // Only the Internal case needs a config that makes shows fail. The other codes come from the
    // state the switch below sets up, so their config must leave shows working.
    Install(expected == AdErrorCode::Internal
                ? R"({"primary": {"formats": {"interstitial": {"loadLatency": 0.1, "showFailureRate": 1}}}})"
                : R"({"primary": {"formats": {"interstitial": {"loadLatency": 0.1}}}})");
    auto inter = LoadInterstitial();
    // A second loaded ad, needed just for the case where another one already holds the screen.
    auto other = LoadInterstitial("other");
    world.Step(0.2);
    ASSERT_TRUE(inter->ad && other->ad);
    EventLog log;
    // Only the first ad is recorded, so events of the other ad cannot get into the expected log.
    Record(*inter->ad, log);

    switch (expected) {
        case AdErrorCode::AdReused:
            inter->ad->Show();
            presenter.last()->Close();
            world.Step(0.1);
            // Drops the events of the successful first show, leaving just what the second Show on
            // the same ad raises.
            log.Clear();
            break;
        case AdErrorCode::AnotherAdShowing:
            other->ad->Show();
            break;
        case AdErrorCode::AppNotInForeground:
            world->SetAppPaused(true);
            break;
        // Internal needs no setup here, since the configured failure rate of 1 makes the show fail
        // by itself.
        default:
            break;
    }
    inter->ad->Show();
    world.Step(0.1);
    // The single line also shows that a refused show does not report "opened" or "closed".
    EXPECT_EQ(log.lines(), std::vector<std::string>{"failed " + std::string(AdErrorCodeName(expected))});
}

INSTANTIATE_TEST_SUITE_P(Codes, ShowFailures,
                         ::testing::Values(ShowFailureCase{"Reused", AdErrorCode::AdReused},
                                           ShowFailureCase{"AnotherAdShowing", AdErrorCode::AnotherAdShowing},
                                           ShowFailureCase{"NotInForeground",
                                                           AdErrorCode::AppNotInForeground},
                                           ShowFailureCase{"InsideTheNetwork", AdErrorCode::Internal}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(SimulatedAdsTest, ADestroyedAdCannotBeShown) {
    Install(R"({"primary": {"formats": {"interstitial": {"loadLatency": 0.1}}}})");
    auto inter = LoadInterstitial();
    world.Step(0.2);
    inter->ad->Destroy();
    EXPECT_FALSE(inter->ad->CanShowAd());
    // Showing after Destroy is tolerated as a call but must not reach the presenter.
    inter->ad->Show();
    world.Step(0.1);
    EXPECT_TRUE(presenter.shown.empty());
}

// --- rewards ---

struct RewardCase {
    const char* name;
    // Pasted into the JSON config as the value of rewardTiming, so it has to be one of the
    // spellings the parser knows.
    const char* timing;
    // The last two log lines expected, in order; what comes before them is the same for both
    // timings and is not compared.
    std::vector<std::string> ending;
};
void PrintTo(const RewardCase& c, std::ostream* out) { *out << c.name; }

class RewardTimings : public SimulatedAdsTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardTimings, TheRewardComesNearTheEndBeforeOrAfterTheDismissalAsConfigured) {
    Install(std::string(R"({"primary": {"formats": {"rewarded": {"loadLatency": 0.1, "countdown": 5,
                "reward": {"type": "gems", "amount": 3}, "rewardTiming": ")") +
            GetParam().timing + R"("}}}})");
    // Keeps the ad up after its countdown, so the end of the video and the dismissal are separate
    // moments and their order against the reward can be seen.
    presenter.closeAtEnd = false;
    auto video = LoadRewarded();
    world.Step(0.2);
    ASSERT_TRUE(video->ad);
    EventLog log;
    Record(*video->ad, log);
    video->ad->Show([&log](const Reward& r) {
        // The cast makes the amount print as a plain whole number, "3".
        log.Add("reward " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
    });

    world.Step(4.5);
    EXPECT_EQ(log.Count("reward gems 3"), 0) << "not before the end of the countdown";
    // Takes the video to 5.5 s: the countdown is over, but the ad is still up until the Close
    // below.
    world.Step(1);
    presenter.last()->Close();
    world.Step(0.1);
    const std::vector<std::string> lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    // Taking the last two lines relies on the size check just above; with fewer lines the iterator
    // arithmetic would be undefined.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), GetParam().ending);
    for (std::thread::id t : log.threads()) EXPECT_NE(t, mainThread);
}

// Runs for both timings, since with afterDismiss an early close must not be mistaken for the
// dismissal that releases the reward.
TEST_P(RewardTimings, ARewardedAdClosedBeforeTheEndGrantsNothing) {
    Install(
        std::string(
            R"({"primary": {"formats": {"rewarded": {"loadLatency": 0.1, "countdown": 5, "rewardTiming": ")") +
        GetParam().timing + R"("}}}})");
    auto video = LoadRewarded();
    world.Step(0.2);
    EventLog log;
    Record(*video->ad, log);
    video->ad->Show([&log](const Reward&) { log.Add("reward"); });
    world.Step(4);
    presenter.last()->Close();  // a second before the end
    // Runs well past the moment the countdown would have ended, so a reward or second close left
    // on a timer would show up.
    world.Step(5);
    EXPECT_EQ(log.Count("reward"), 0);
    EXPECT_EQ(log.Count("closed"), 1);
}

INSTANTIATE_TEST_SUITE_P(Order, RewardTimings,
                         ::testing::Values(RewardCase{"Before", "beforeDismiss", {"reward gems 3", "closed"}},
                                           RewardCase{"After", "afterDismiss", {"closed", "reward gems 3"}}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(SimulatedAdsTest, AViewerWhoDoesNotWatchToTheEndClosesEarlyAndEarnsNothing) {
    // With watchToEnd off the simulated viewer closes the ad itself. The test never calls Close,
    // and the presenter closes only at the end of a countdown, which is not reached.
    Install(
        R"({"primary": {"formats": {"rewarded": {"loadLatency": 0.1, "countdown": 5, "watchToEnd": false}}}})");
    auto video = LoadRewarded();
    world.Step(0.2);
    EventLog log;
    Record(*video->ad, log);
    video->ad->Show([&log](const Reward&) { log.Add("reward"); });
    world.Step(3);
    EXPECT_TRUE(presenter.last()->closed());
    EXPECT_EQ(presenter.countdownsOver, 0);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"opened", "impression", "paid 2000 USD Precise", "closed"}));
}

TEST_F(SimulatedAdsTest, AnAppOpenAdPastItsFourHoursStillShowsButEarnsNothing) {
    Install(R"({"primary": {"formats": {"appOpen": {"loadLatency": 0.1, "countdown": 1}}}})");
    auto stale = LoadAppOpen();
    world.Step(0.2);
    ASSERT_TRUE(stale->ad);
    // One frame as long as the whole lifetime ages the ad in a single jump instead of stepping
    // through hours of frames.
    world->Frame(SimulatedPrimaryNetwork::kAppOpenLifetime);
    EXPECT_TRUE(stale->ad->CanShowAd());
    EventLog log;
    Record(*stale->ad, log);
    stale->ad->Show();
    world.Step(2);
    // An impression is still counted, but without a paid line: the stale ad is shown and is worth
    // nothing.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"opened", "impression", "closed"}));

    auto fresh = LoadAppOpen();
    world.Step(0.2);
    log.Clear();
    Record(*fresh->ad, log);
    fresh->ad->Show();
    world.Step(2);
    // A newly loaded ad pays as usual, so the missing value above came from age and not from the
    // format's config.
    EXPECT_EQ(log.Count("paid 2000 USD Precise"), 1);
}

// --- banners ---

TEST_F(SimulatedAdsTest, AVisibleBannerRefreshesWithAnImpressionAndAPaidEventEachTime) {
    // An eCPM of 0.4 is 0.0004 for one impression, the 400 micros in the expected line.
    Install(
        R"({"primary": {"formats": {"banner": {"loadLatency": 0.4, "refreshSeconds": 30, "ecpm": 0.4}}}})");
    EventLog log;
    auto banner = primary().CreateBannerView("bar", AdSize::Banner(), AdPosition::Top);
    Record(*banner, log);
    banner->LoadAd({});
    world.Step(1);
    const std::vector<std::string> oneAd{"loaded", "impression", "paid 400 USD Precise"};
    EXPECT_EQ(log.lines(), oneAd);
    ASSERT_EQ(primary().VisibleBanners().size(), 1u);
    EXPECT_EQ(primary().VisibleBanners()[0].size, AdSize::Banner());
    EXPECT_EQ(primary().VisibleBanners()[0].position, AdPosition::Top);

    log.Clear();
    // The first ad fills at 0.4 s; a refresh 30 s after that plus another 0.4 s of loading lands
    // at 30.8 s, inside the 31 s run so far. The log then holds exactly one more ad.
    world.Step(30);
    EXPECT_EQ(log.lines(), oneAd);

    // Hidden, it neither refreshes nor counts impressions; shown again, the old ad stays.
    log.Clear();
    banner->Hide();
    EXPECT_TRUE(primary().VisibleBanners().empty());
    // Three refresh periods pass while hidden, so a timer that kept running would have left lines
    // in the log.
    world.Step(90);
    banner->Show();
    banner->SetPosition(AdPosition::BottomRight);
    world.Step(1);
    EXPECT_TRUE(log.lines().empty());
    // Moving a banner takes effect on the ad it already has; the empty log above shows that no
    // reload was made.
    EXPECT_EQ(primary().VisibleBanners().at(0).position, AdPosition::BottomRight);
}

// On a clock of ~1e16 s a 30 s refresh is lost in rounding: the refresh must still wait for a
// later moment, or it comes due at once, loads, re-arms and comes due again, and Advance never
// returns.
TEST_F(SimulatedAdsTest, ARefreshingBannerLetsAHugeClockMoveOn) {
    Install(R"({"primary": {"formats": {"banner": {"loadLatency": 0.4, "refreshSeconds": 30}}}})");
    auto banner = primary().CreateBannerView("bar", AdSize::Banner(), AdPosition::Top);
    banner->LoadAd({});
    world.Step(1);
    ASSERT_EQ(primary().VisibleBanners().size(), 1u);
    // Drives the network's clock directly through 1e16, 3e16, 9e16, 2.7e17 and 8.1e17. The check
    // is that each call returns at all.
    for (double now = 1e16; now < 1e18; now *= 3) primary().Advance(now);
    // Doubles near 1e16 are 2 apart, so adding 30 is still exact and the plain sum is expected.
    EXPECT_EQ(Later(1e16, 30), 1e16 + 30);
    // Near 1e18 doubles are 128 apart, so 1e18 + 30 rounds back to 1e18; Later has to give a
    // greater value all the same.
    EXPECT_GT(Later(1e18, 30), 1e18);
    // A delay of zero is not pushed forward: the moment stays as it is.
    EXPECT_EQ(Later(5, 0), 5);
}

TEST_F(SimulatedAdsTest, ABannerLoadedHiddenCountsItsImpressionWhenFirstShown) {
    Install(R"({"primary": {"formats": {"mediumRectangle": {"loadLatency": 0.5}}}})");
    EventLog log;
    auto rect = primary().CreateBannerView("rect", AdSize::MediumRectangle(), AdPosition::BottomLeft);
    Record(*rect, log);
    rect->LoadAd({});
    // Hidden before the ad arrives, so the load completes with nobody to see it and only "loaded"
    // is raised.
    rect->Hide();
    world.Step(1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"loaded"});
    ASSERT_TRUE(rect->GetResponseInfo());
    EXPECT_FALSE(rect->GetResponseInfo()->responseId.empty());

    rect->Show();
    // A second Show on a banner that is already visible must not count another impression.
    rect->Show();
    world.Step(0.1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"loaded", "impression", "paid 2000 USD Precise"}));

    rect->Destroy();
    EXPECT_TRUE(primary().VisibleBanners().empty());
    // A load on a destroyed banner is ignored: after 2 s the log still has its three lines.
    rect->LoadAd({});
    world.Step(2);
    EXPECT_EQ(log.lines().size(), 3u);
}

// --- threads ---

TEST_F(SimulatedAdsTest, WorkHandedToTheMainThreadRunsAtTheNextFrameInOrder) {
    Install(R"({"primary": {"initDelay": 0.5}})");
    // Needs no lock, because just the tasks handed to the main thread write to it.
    std::vector<std::string> ran;  // main thread only
    std::thread::id completionThread;
    bool onCallbackThread = false;
    // Zero also serves as "not completed yet" for the loop below.
    uint64_t completedInFrame = 0;
    uint64_t ranInFrame = 0;
    primary().Initialize([&](const InitializationStatus& status) {
        completionThread = std::this_thread::get_id();
        onCallbackThread = primary().IsCallbackThread();
        completedInFrame = world->time().frameCount;
        EXPECT_FALSE(status.adapters.empty());
        // Queued from inside the network's callback; the two tasks must run in this order, and not
        // before the callback's own frame is over.
        primary().RunOnMainThread([&] {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ranInFrame = world->time().frameCount;
            ran.push_back("first");
        });
        primary().RunOnMainThread([&] { ran.push_back("second"); });
    });
    // The delay may come due on this step's last frame or just after it, so the loop goes on one
    // frame at a time. It has to stop at the completing frame, or the check that nothing has run
    // yet would come too late.
    world.Step(0.5);
    while (!completedInFrame) world.Frames(1);
    EXPECT_NE(completionThread, mainThread);
    EXPECT_TRUE(onCallbackThread);
    EXPECT_TRUE(ran.empty()) << "not before the next frame";
    world.Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    // Exactly one frame later: neither within the completing frame nor delayed any further.
    EXPECT_EQ(ranInFrame, completedInFrame + 1);
}

// --- scripted mode ---

TEST_F(SimulatedAdsTest, ScriptedPrimaryFiresExactlyWhatTheTestAsksForOnItsThread) {
    // In scripted mode time alone answers nothing. Calls are recorded, and the test raises each
    // answer through the script.
    Install(R"({"scripted": true})");
    PrimaryNetworkScript& script = primary().script();
    bool initialised = false;
    primary().Initialize([&](const InitializationStatus&) { initialised = true; });
    auto video = LoadRewarded("video");
    EventLog bannerLog;
    auto banner = primary().CreateBannerView("bar", AdSize::Banner(), AdPosition::Bottom);
    Record(*banner, bannerLog);
    banner->LoadAd({});
    // Far longer than a simulated latency, to show that initialisation, the ad load and the banner
    // load all keep waiting.
    world.Step(30);
    EXPECT_FALSE(initialised);
    EXPECT_FALSE(video->answered);
    EXPECT_TRUE(bannerLog.lines().empty());
    EXPECT_EQ(script.initializeCalls(), 1);
    EXPECT_EQ(script.pendingLoads("video"), 1);
    EXPECT_EQ(script.pendingLoads("bar"), 1);

    // The script's calls return after the callback has run, so the result can be read on the next
    // line without stepping a frame, although the callback itself ran on the network's thread.
    EXPECT_TRUE(script.CompleteInitialization());
    EXPECT_TRUE(initialised);
    EXPECT_TRUE(script.FillLoad("video"));
    ASSERT_TRUE(video->ad);
    EXPECT_NE(video->thread, mainThread);
    EXPECT_EQ(script.pendingLoads("video"), 0);
    // Each fill answers one pending load; with none left the call reports false and raises
    // nothing.
    EXPECT_FALSE(script.FillLoad("video")) << "nothing left to answer";

    EventLog log;
    Record(*video->ad, log);
    video->ad->Show([&log](const Reward& r) { log.Add("reward " + r.type); });
    world.Step(30);
    EXPECT_EQ(script.showCalls("video"), 1);
    EXPECT_TRUE(log.lines().empty()) << "a scripted show raises nothing by itself";
    EXPECT_TRUE(presenter.shown.empty());

    // The script does not insist on a sensible order: an impression, a reward and then a failure
    // to show are all delivered as asked, which lets a test play a misbehaving network.
    EXPECT_TRUE(script.Impression("video"));
    EXPECT_TRUE(script.Reward("video", {"coins", 1}));
    EXPECT_TRUE(script.FailedToShow("video", AdErrorCode::AdNotReady));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"impression", "reward coins", "failed AdNotReady"}));
    for (std::thread::id t : log.threads()) EXPECT_NE(t, mainThread);

    EXPECT_TRUE(script.FailLoad("bar", AdErrorCode::NoFill));
    // A paid event can be raised even though the banner's only load has just failed.
    EXPECT_TRUE(script.Paid("bar", {1234, "USD", AdValue::Precision::Precise}));
    EXPECT_EQ(bannerLog.lines(), (std::vector<std::string>{"load failed NoFill", "paid 1234 USD Precise"}));
    banner->Hide();
    ASSERT_TRUE(script.Banner("bar"));
    EXPECT_FALSE(script.Banner("bar")->visible);
    // An event for a unit that was never requested has no one to go to, so the call returns false.
    EXPECT_FALSE(script.Impression("nobody"));
}

TEST_F(SimulatedAdsTest, ScriptedLoadsCanAnswerWithNeitherAdNorError) {
    Install(R"({"scripted": true})");
    auto inter = LoadInterstitial();
    // Calls the completion with a null ad and an empty error, an answer that code handling loads
    // must also survive; the answered flag is what tells it from silence.
    EXPECT_TRUE(primary().script().AnswerLoadWithNothing("inter"));
    EXPECT_TRUE(inter->answered);
    EXPECT_FALSE(inter->ad);
    EXPECT_FALSE(inter->error);
}

// --- the second network ---

class SecondListener : public SecondNetworkInitListener,
                       public SecondNetworkLoadListener,
                       public SecondNetworkShowListener {
public:
    // Every callback becomes one line in calls, with the unit and the code's name where it has
    // them, so a test can compare a whole conversation with the network at once.
    void OnInitializationComplete() override { Add("init complete"); }
    void OnInitializationFailed(SecondNetworkInitError e, const std::string&) override {
        Add("init failed " + std::string(SecondNetworkErrorName(e)));
    }
    void OnAdLoaded(const std::string& unit) override { Add("loaded " + unit); }
    void OnAdFailedToLoad(const std::string& unit, SecondNetworkLoadError e, const std::string&) override {
        Add("load failed " + unit + " " + std::string(SecondNetworkErrorName(e)));
    }
    void OnShowFailure(const std::string& unit, SecondNetworkShowError e, const std::string&) override {
        Add("show failed " + unit + " " + std::string(SecondNetworkErrorName(e)));
    }
    void OnShowStart(const std::string& unit) override { Add("start " + unit); }
    void OnShowClick(const std::string& unit) override { Add("click " + unit); }
    void OnShowComplete(const std::string& unit, ShowCompletionState s) override {
        Add("complete " + unit + " " + std::string(ShowCompletionStateName(s)));
    }

    // Has no lock, unlike EventLog, because this network's callbacks are expected on the main
    // thread; allOnMain records whether that held.
    std::vector<std::string> calls;
    bool allOnMain = true;

private:
    void Add(std::string line) {
        // Once false this stays false, so a single call from another thread is not hidden by later
        // ones.
        allOnMain = allOnMain && std::this_thread::get_id() == main_;
        calls.push_back(std::move(line));
    }
    // Set at construction, so the listener has to be created on the main thread for the check to
    // mean anything.
    std::thread::id main_ = std::this_thread::get_id();
};

TEST_F(SimulatedAdsTest, SecondNetworkLoadsAndShowsWithItsListenersOnTheMainThread) {
    Install(R"({"second": {"initDelay": 1, "formats": {"rewarded": {"loadLatency": 0.5, "countdown": 5}}}})");
    auto listener = std::make_shared<SecondListener>();
    SimulatedSecondNetwork& second = *ads.second;
    second.Load("Rewarded_Video", listener);  // before initialising: refused
    second.Initialize("1234567", true, listener);
    // Just past the 1 s initialisation delay; the refused load above is not retried, so it has to
    // be made again.
    world.Step(1.1);
    EXPECT_TRUE(second.initialized());
    EXPECT_TRUE(second.testMode());
    second.Load("Rewarded_Video", listener);
    second.Show("Rewarded_Video", listener);  // nothing loaded yet
    // Passes the 0.5 s latency, so the next Show finds an ad; the earlier Show failed and is not
    // replayed.
    world.Step(0.6);
    second.Show("Rewarded_Video", listener);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_TRUE(presenter.last()->info().rewarded);
    // Passes the 5 s countdown, at which the presenter closes the ad, and that counts as
    // COMPLETED.
    world.Step(5.1);
    second.Show("Rewarded_Video", listener);  // used up by the show
    world.Step(0.1);

    EXPECT_EQ(listener->calls, (std::vector<std::string>{
                                   "load failed Rewarded_Video INITIALIZE_FAILED",
                                   "init complete",
                                   "show failed Rewarded_Video NOT_READY",
                                   "loaded Rewarded_Video",
                                   "start Rewarded_Video",
                                   "complete Rewarded_Video COMPLETED",
                                   "show failed Rewarded_Video NOT_READY",
                               }));
    EXPECT_TRUE(listener->allOnMain);
}

TEST_F(SimulatedAdsTest, SecondNetworkReportsAnAdClosedEarlyAsSkippedAndNeverShowsOverAnother) {
    Install(R"({"primary": {"formats": {"interstitial": {"loadLatency": 0.1}}},
                "second": {"initDelay": 0, "formats": {"interstitial": {"loadLatency": 0.1, "countdown": 5}}}})");
    auto listener = std::make_shared<SecondListener>();
    SimulatedSecondNetwork& second = *ads.second;
    second.Initialize("game", false, listener);
    // Accepted straight after Initialize because the configured initialisation delay is 0.
    second.Load("inter_unit", listener);
    auto primaryInter = LoadInterstitial();
    world.Step(0.2);
    primaryInter->ad->Show();
    // Refused while the primary network's ad is up, since both networks share one screen. The
    // refusal does not use up the loaded ad: the Show further down succeeds without a new load.
    second.Show("inter_unit", listener);
    presenter.last()->Close();
    world.Step(0.1);
    second.Show("inter_unit", listener);
    world.Step(2);
    // Closed 2 s into a 5 s countdown, hence SKIPPED instead of COMPLETED.
    presenter.last()->Close();
    world.Step(0.1);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"init complete", "loaded inter_unit",
                                                         "show failed inter_unit ALREADY_SHOWING",
                                                         "start inter_unit", "complete inter_unit SKIPPED"}));
}

// Networks whose callbacks lag: the game hears late, in order, while the screen is already its
// own again; a lagging network draws its lags after everything else, so fills stay as seeded.
TEST_F(SimulatedAdsTest, LaggingCallbacksReachTheGameLateAndInTheOrderRaised) {
    Install(R"({"primary": {"callbackDelay": [0.5, 3], "formats": {"interstitial": {"loadLatency": 0.1, "countdown": 2}}},
                "second": {"initDelay": 0, "callbackDelay": 1, "formats": {"interstitial": {"loadLatency": 0.1}}}})");
    auto listener = std::make_shared<SecondListener>();
    ads.second->Initialize("game", false, listener);
    ads.second->Load("inter_unit", listener);
    auto inter = LoadInterstitial();
    // The earliest answer from the primary is at 0.1 + 0.5 = 0.6 s, and the second network's
    // callbacks lag by 1 s, so nothing may be heard yet.
    world.Step(0.55);
    EXPECT_FALSE(inter->answered);
    EXPECT_TRUE(listener->calls.empty());
    // Now at 3.55 s, past the latest possible answer at 0.1 + 3 = 3.1 s.
    world.Step(3);
    ASSERT_TRUE(inter->ad);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"init complete", "loaded inter_unit"}));

    EventLog log;
    Record(*inter->ad, log);
    inter->ad->Show();
    // The ad leaves the screen at 2 s, but news of it lags by at least 0.5 s, so at 2.1 s the
    // screen is free while the log has no "closed".
    world.Step(2.1);
    EXPECT_FALSE(ads.screen->busy()) << "the countdown is over";
    EXPECT_EQ(log.Count("closed"), 0) << "the game has not heard yet";
    world.Step(3);
    // Lags come from a range, so a later event may draw a shorter one than an earlier event; the
    // order has to hold regardless.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"opened", "impression", "paid 2000 USD Precise", "closed"}));
}

TEST_F(SimulatedAdsTest, ScriptedSecondNetworkAnswersOnlyTheListenerOfTheLatestCall) {
    Install(R"({"scripted": true})");
    auto listener = std::make_shared<SecondListener>();
    SecondNetworkScript& script = ads.second->script();
    ads.second->Load("video");  // no listener: nobody hears of it
    EXPECT_FALSE(script.lastLoadHadListener("video"));
    // False because the latest load for this unit was made without a listener, so there is no one
    // to tell.
    EXPECT_FALSE(script.Loaded("video"));
    ads.second->Load("video", listener);
    ads.second->Show("video", listener);
    world.Step(10);
    EXPECT_TRUE(listener->calls.empty());
    // Both loads count, including the one without a listener.
    EXPECT_EQ(script.loadCalls("video"), 2);
    EXPECT_EQ(script.showCalls("video"), 1);

    EXPECT_TRUE(script.Loaded("video"));
    EXPECT_TRUE(script.ShowComplete("video", ShowCompletionState::Completed));
    EXPECT_TRUE(listener->calls.empty()) << "delivered at the next frame";
    // The script only queues calls for this network; the listener hears them on the main thread in
    // this frame, unlike the primary's script, which delivers before returning.
    world.Frames(1);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"loaded video", "complete video COMPLETED"}));
    EXPECT_TRUE(listener->allOnMain);

    // The test held the last owning reference, so the network keeps only a weak one and cannot
    // extend the listener's life.
    listener.reset();
    EXPECT_FALSE(script.ShowStart("video")) << "the listener is gone";
}

// --- config ---

struct BadConfig {
    const char* json;
    const char* message;
};
void PrintTo(const BadConfig& c, std::ostream* out) { *out << c.json; }

class BadConfigs : public ::testing::TestWithParam<BadConfig> {};

// Compares the complete message, so a change to its wording, to the path format or to the list of
// known keys has to be matched in the table below.
TEST_P(BadConfigs, SayWhereAndWhatIsWrong) {
    std::string error;
    // The name passed here is only the label that starts each message; no file is read.
    EXPECT_FALSE(ParseAdsConfig(GetParam().json, "ads.json", &error));
    EXPECT_EQ(error, GetParam().message);
}

// A text that is not JSON has no path to point at, so its message gives just the label. The other
// cases name the offending node as a path such as /currency, and most quote the value found. Keys
// are case sensitive: "fillrate" is refused although "fillRate" exists.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadConfigs,
    ::testing::Values(
        BadConfig{"{", "ads.json: not valid JSON"},
        BadConfig{
            R"({"primary": {"formats": {"banner": {"fillrate": 1}}}})",
            "ads.json at /primary/formats/banner/fillrate: unknown key (known here: fillRate, "
            "internalErrorRate, "
            "loadLatency, showFailureRate, countdown, watchToEnd, rewardTiming, reward, ecpm, clickRate, "
            "refreshSeconds, frequencyCap)"},
        BadConfig{R"({"primary": {"formats": {"banner": {"fillRate": 2}}}})",
                  "ads.json at /primary/formats/banner/fillRate: expected a number from 0 to 1, got 2"},
        BadConfig{R"({"primary": {"formats": {"interstitial": {"loadLatency": [3, 1]}}}})",
                  "ads.json at /primary/formats/interstitial/loadLatency: expected seconds, or [min, max] "
                  "with 0 <= "
                  "min <= max, got [3,1]"},
        BadConfig{R"({"second": {"formats": {"banner": {}}}})",
                  "ads.json at /second/formats/banner: unknown format (known here: interstitial, rewarded)"},
        BadConfig{R"({"currency": "dollars"})",
                  "ads.json at /currency: expected an ISO 4217 code such as \"USD\", got \"dollars\""},
        BadConfig{R"({"consent": {"geography": "Mars"}})",
                  "ads.json at /consent/geography: expected \"EEA\" or \"NotEEA\", got \"Mars\""},
        BadConfig{R"({"primary": {"formats": {"rewarded": {"frequencyCap": {"impressions": 2}}}}})",
                  "ads.json at /primary/formats/rewarded/frequencyCap: expected both \"impressions\" and "
                  "\"perSeconds\""}));

TEST(AdsConfigFiles, TheShippedConfigsLoad) {
    std::string error;
    const auto defaults = LoadAdsConfig(std::filesystem::path(WS_ASSETS_DIR) / "ads/default.json", &error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->consent.geography, ConsentSimulationConfig::Geography::NotEEA);
    // Every format has to fill more often than not and take some time to load, so a default config
    // that silently disabled one would fail here with the format's name.
    for (AdFormat f : {AdFormat::Banner, AdFormat::MediumRectangle, AdFormat::Interstitial,
                       AdFormat::Rewarded, AdFormat::RewardedInterstitial, AdFormat::AppOpen}) {
        EXPECT_GT(defaults->primary.Format(f).fillRate, 0.5) << AdFormatName(f);
        EXPECT_GT(defaults->primary.Format(f).loadLatency.min, 0) << AdFormatName(f);
    }

    const auto zero = LoadAdsConfig(std::filesystem::path(WS_ASSETS_DIR) / "ads/zero_fill.json", &error);
    ASSERT_TRUE(zero) << error;
    // Interstitial and rewarded are the two formats the second network knows, so they are checked
    // for both networks, and the primary's banner separately.
    for (const auto* network : {&zero->primary, &zero->second})
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded})
            EXPECT_EQ(network->Format(f).fillRate, 0);
    EXPECT_EQ(zero->primary.Format(AdFormat::Banner).fillRate, 0);
    // A file that cannot be read gives an empty result and a message with its path, the same
    // contract as a parse error.
    EXPECT_FALSE(LoadAdsConfig("/no/such/ads.json", &error));
    EXPECT_EQ(error, "/no/such/ads.json: cannot read the ads config");
}

TEST(AdsConfigFiles, SecondNetworkUnitsAreRewardedByListOrByName) {
    std::string error;
    const auto config = ParseAdsConfig(R"({"second": {"units": {"bonus": "rewarded"}}})", "t", &error);
    ASSERT_TRUE(config) << error;
    // "bonus" says nothing about its format, so the answer can come only from the units list.
    EXPECT_EQ(config->SecondNetworkFormatOf("bonus"), AdFormat::Rewarded);
    // Not in the list, so the name decides: this one contains "Rewarded", and the next one falls
    // to interstitial.
    EXPECT_EQ(config->SecondNetworkFormatOf("Rewarded_Android"), AdFormat::Rewarded);
    EXPECT_EQ(config->SecondNetworkFormatOf("Interstitial_Android"), AdFormat::Interstitial);
}

TEST(AdPositions, RoundTripByName) {
    // Walks the enum's values 0 to 6 by number, so a position added after them needs this bound
    // raised to be covered.
    for (int i = 0; i <= 6; ++i) {
        const auto p = static_cast<AdPosition>(i);
        EXPECT_EQ(AdPositionFromName(AdPositionName(p)), p);
    }
    // Names must match exactly; another spelling or a lower-case form gives an empty result, not a
    // nearest guess.
    EXPECT_FALSE(AdPositionFromName("centre"));
    EXPECT_FALSE(AdPositionFromName("center"));
}

}  // namespace
}  // namespace ws
