// The ad event catalogue and its sender, the debug-log gate, the game-flow events, hand-over of
// events sent from other threads, and FirebaseInit's dependency check.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/ads/ads_manager.h"
#include "game/analytics/analytics.h"
#include "game/analytics/events.h"
#include "game/analytics/firebase_init.h"
#include "game/analytics/log_helper.h"
#include "game/analytics/logging.h"
#include "platform/services/analytics/recording_analytics.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

using test::TestWorld;

// Counts the events already sent each time a line is written, so a test sees which came first.
class OrderSink : public LogSink {
public:
    // Only a reference is kept, so the recorder must live as long as lines can still reach this
    // sink.
    explicit OrderSink(const RecordingAnalytics& events) : events_(events) {}
    // The count taken here is also the index the next recorded event will get. A line written
    // after four events stores 4, and the event that follows it is events()[4].
    void Write(const LogLine& line) override { lines.push_back({line.text, events_.events().size()}); }
    struct Entry {
        std::string text;
        size_t eventsBefore;
    };
    std::vector<Entry> lines;

private:
    const RecordingAnalytics& events_;
};

class AnalyticsTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the service already exists although it is
    // declared further down. The test keeps its own pointer to the same recorder that the world
    // sends to.
    AnalyticsTest() { tw->Provide<AnalyticsService>(service); }

    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (const LogLine& line : tw.log().lines) out.push_back(line.text);
        return out;
    }
    // Starts a loop round with empty records, so exact counts can be compared. It leaves
    // AdsManager::Logs alone; a test that changes the gate inside a loop has to set it itself.
    void ClearAll() {
        service->Clear();
        tw.log().lines.clear();
    }

    TestWorld tw;
    std::shared_ptr<RecordingAnalytics> service = std::make_shared<RecordingAnalytics>();
};

// --- the catalogue -------------------------------------------------------------------------------

// One row of the catalogue: three values (H, M, L) `step` apart, under one format and action.
// A null action is a reward row, which has no event name.
struct CatalogueRow {
    int first;
    int step;
    const char* format;
    const char* action;
};

// The rows cover 2 to 94 with no gap or overlap. The two spellings, NoInventery and NoInventory,
// are part of the expected names, so evening them out here would make the tests fail.
constexpr CatalogueRow kCatalogue[] = {
    {2, 1, "iAd", "LoadRequest"},
    {5, 1, "iAd", "ShowCall"},
    {8, 1, "iAd", "WillDisplay"},
    {11, 1, "iAd", "Displayed"},
    {14, 1, "iAd", "NoInventery"},
    {17, 1, "iAd", "Closed"},
    {20, 1, "iAd", "Loaded"},
    {23, 1, "AB", "LoadRequest"},
    {26, 1, "AB", "ShowCall"},
    {29, 1, "AB", "Loaded"},
    {32, 1, "AB", "Displayed"},
    {35, 1, "AB", "NoInventory"},
    {38, 1, "MB", "LoadRequest"},
    {41, 1, "MB", "ShowCall"},
    {44, 1, "MB", "Loaded"},
    {47, 1, "MB", "Displayed"},
    {50, 1, "MB", "NoInventory"},
    {53, 1, "rAd", "LoadRequest"},
    {56, 1, "rAd", "ShowCall"},
    {59, 1, "rAd", "WillDisplay"},
    {62, 1, "rAd", "Displayed"},
    {65, 1, "rAd", "NoInventery"},
    {68, 1, "rAd", "Closed"},
    {71, 1, "rAd", "Loaded"},
    {74, 1, "rAd", nullptr},
    {77, 1, "riAd", "LoadRequest"},
    {80, 1, "riAd", "ShowCall"},
    {83, 1, "riAd", "NoInventery"},
    // the rewarded interstitial's last three rows run in groups of three per tier
    {86, 3, "riAd", "Displayed"},
    {87, 3, "riAd", "Closed"},
    {88, 3, "riAd", nullptr},
};

// The expected name of every value, from the table above; value 0 and 1 stand alone.
std::vector<std::optional<std::string>> ExpectedNames() {
    // Entries start as nullopt, which stands for "sends nothing". Indexing is unchecked, so each
    // value a row produces must stay below kEventCount.
    std::vector<std::optional<std::string>> names(kEventCount);
    std::vector<int> seen(kEventCount, 0);
    names[0] = "AdmobInitializing";
    names[1] = "AdmobInitialized";
    seen[0] = seen[1] = 1;
    for (const CatalogueRow& row : kCatalogue) {
        const char tiers[] = {'H', 'M', 'L'};
        for (int t = 0; t < 3; ++t) {
            // With step 1 a row fills neighbours: {2, 1} gives 2, 3, 4 for H, M, L. With step 3 it
            // skips over the other grouped rows: {86, 3} gives 86, 89, 92.
            const int value = row.first + t * row.step;
            ++seen[value];
            // A reward row leaves its name empty but has already been counted in seen, so a value
            // that is meant to be silent can be told from one the table forgot.
            if (row.action)
                names[value] =
                    std::string("Admob_") + row.format + "_" + row.action + "_" + tiers[t] + "_Ecpm";
        }
    }
    // A count of 0 means a gap and 2 means two rows collide. Either one is reported in the test
    // that called this helper, so adding an event without a row shows up here.
    for (int v = 0; v < kEventCount; ++v) EXPECT_EQ(seen[v], 1) << "catalogue table covers value " << v;
    return names;
}

// The names are built from the table rather than asked from EventName, so the sender is checked
// against an independent source. No frame is run between the call and the checks: on the main
// thread both the line and the event must appear at once.
TEST_F(AnalyticsTest, LogSenderSendsEveryValueUnderItsCatalogueNameOrNothing) {
    const auto expected = ExpectedNames();
    for (int v = 0; v < kEventCount; ++v) {
        SCOPED_TRACE("value " + std::to_string(v));
        ClearAll();
        LogHelper::LogSender(tw.world(), static_cast<Events>(v));
        if (expected[v]) {
            EXPECT_EQ(service->names(), std::vector<std::string>{*expected[v]});
            EXPECT_TRUE(service->events()[0].params.empty());
            EXPECT_EQ(Lines(), std::vector<std::string>{"KV >> " + *expected[v]});
        } else {
            EXPECT_TRUE(service->events().empty());
            EXPECT_TRUE(Lines().empty());
        }
    }
}

// The test above goes by number alone and would not notice two enum members trading places. Naming
// the members here ties them to their values, and -1 and 95 probe just outside both ends of the
// catalogue.
TEST_F(AnalyticsTest, CatalogueSpotChecksByMemberName) {
    // Both spellings of the no-inventory action, the unnamed reward rows, and the grouped tiers.
    const std::pair<Events, std::optional<std::string>> cases[] = {
        {Events::Interstitial_NoInventory_High_Ecpm, "Admob_iAd_NoInventery_H_Ecpm"},
        {Events::SmallBanner_NoInventory_HighEcpm, "Admob_AB_NoInventory_H_Ecpm"},
        {Events::MediumBanner_NoInventory_LowEcpm, "Admob_MB_NoInventory_L_Ecpm"},
        {Events::RewardedVideo_NoInventory_High_Ecpm, "Admob_rAd_NoInventery_H_Ecpm"},
        {Events::RewardedInterstitialNoInventory_L_ECPM, "Admob_riAd_NoInventery_L_Ecpm"},
        {Events::RewardedInterstitialAdDisplayed_M_ECPM, "Admob_riAd_Displayed_M_Ecpm"},
        {Events::RewardedInterstitialAdClosed_L_ECPM, "Admob_riAd_Closed_L_Ecpm"},
        {Events::LoadIntersitiatial_Low_Ecpm, "Admob_iAd_LoadRequest_L_Ecpm"},
        {Events::SmallBannner_Loaded_MediumEcpm, "Admob_AB_Loaded_M_Ecpm"},
        {Events::RewardedAdReward_H_ECPM, std::nullopt},
        {Events::RewardedAdReward_M_ECPM, std::nullopt},
        {Events::RewardedAdReward_L_ECPM, std::nullopt},
        {Events::RewardedInterstitialAdReward_H_ECPM, std::nullopt},
        {Events::RewardedInterstitialAdReward_M_ECPM, std::nullopt},
        {Events::RewardedInterstitialAdReward_L_ECPM, std::nullopt},
        {static_cast<Events>(-1), std::nullopt},
        {static_cast<Events>(95), std::nullopt},
    };
    for (const auto& [event, name] : cases) {
        SCOPED_TRACE(static_cast<int>(event));
        ClearAll();
        // The lookup is checked directly and then through the sender, where a missing name must
        // suppress the debug line as well as the event.
        EXPECT_EQ(EventName(event), name);
        LogHelper::LogSender(tw.world(), event);
        EXPECT_EQ(service->names().size(), name ? 1u : 0u);
        EXPECT_EQ(tw.log().lines.size(), name ? 1u : 0u);
    }
}

// --- the gate ------------------------------------------------------------------------------------

TEST_F(AnalyticsTest, FreeTextEventWritesItsLineFirstAndIsSentWhateverTheGateSays) {
    auto order = std::make_shared<OrderSink>(*service);
    // The sink is added beside the world's own log capture, because that capture keeps lines
    // without relating them to the events.
    tw->log().AddSink(order);
    const std::string name = "Interstitial ad failed to load an ad with error : No fill (code 3).";

    LogHelper::LogGAEvent(tw.world(), name);
    ASSERT_EQ(order->lines.size(), 1u);
    EXPECT_EQ(order->lines[0].text, "KV >> " + name);
    EXPECT_EQ(order->lines[0].eventsBefore, 0u) << "the line comes before the event";
    EXPECT_EQ(service->names(), std::vector<std::string>{name}) << "the name is passed unchanged";

    // True closes the gate and false opens it. Only the debug line depends on it: after the second
    // call there is still one line but there are two events.
    AdsManager::Logs = true;
    LogHelper::LogGAEvent(tw.world(), name);
    EXPECT_EQ(order->lines.size(), 1u) << "silent while Logs is true";
    EXPECT_EQ(service->names().size(), 2u) << "the event is still sent";
}

TEST_F(AnalyticsTest, GateSilencesEveryGatedLine) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // world as its argument.
        void (*write)(World&);
        const char* line;
    };
    const Case cases[] = {
        {"Log", [](World& w) { Logging::Log(w, "Banner view was clicked."); }, "Banner view was clicked."},
        {"started", [](World& w) { LogHelper::MissionOrLevelStartedEventLog(w, "Classic", 3); },
         "KV >> LevelStarted_Classic_Level_3"},
        {"fail", [](World& w) { LogHelper::MissionOrLevelFailEventLog(w, "Classic", 12); },
         "KV >> LevelFail_Classic_Level_Number_12"},
        {"completed", [](World& w) { LogHelper::MissionOrLevelCompletedEventLog(w, "Classic", -1); },
         "KV >> LevelComplete_Classic_Level_-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearAll();
        // The previous round ended with the gate closed, so it has to be opened again before the
        // line can be expected.
        AdsManager::Logs = false;
        c.write(tw.world());
        EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
        // Stops the test before lines[0] is read from an empty list.
        ASSERT_EQ(tw.log().lines.size(), 1u);
        EXPECT_EQ(tw.log().lines[0].level, LogLevel::Debug);

        ClearAll();
        AdsManager::Logs = true;
        c.write(tw.world());
        EXPECT_TRUE(Lines().empty());
        EXPECT_TRUE(service->events().empty()) << "the gated lines never send an event";
    }
}

// Logs is static and outlives a world, so a test that closes the gate could silence the next one.
// The inner scope destroys a world with the gate closed, and the second world must still write.
// The plain TEST keeps a fixture's world from overlapping these two.
TEST(AnalyticsGateTest, EveryWorldStartsWithTheGateOpen) {
    {
        TestWorld tw;
        AdsManager::Logs = true;
    }
    TestWorld tw;
    Logging::Log(tw.world(), "line");
    EXPECT_TRUE(tw.log().Contains("line"));
}

// --- other threads -------------------------------------------------------------------------------

TEST_F(AnalyticsTest, EventsFromOtherThreadsArriveOnTheMainThreadInOrder) {
    // RecordingAnalytics asserts it is used on the main thread only, so a call made on the sending
    // thread fails here in debug builds.
    auto order = std::make_shared<OrderSink>(*service);
    tw->log().AddSink(order);
    constexpr int kThreads = 3;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string tag = std::to_string(t) + ":" + std::to_string(i);
                // Even rounds send a tagged free-text event and odd rounds a catalogue event
                // without a tag. Each round therefore makes one event and two lines, its "KV >>"
                // line and the plain one: 600 events and 1200 lines in total.
                if (i % 2 == 0)
                    LogHelper::LogGAEvent(tw.world(), "Rewarded ad paid " + tag);
                else
                    LogHelper::LogSender(tw.world(), Events::LoadRewardedVideo_High_Ecpm);
                Logging::Log(tw.world(), "line " + tag);
            }
        });
    }
    // Joining first means everything has been handed over before the checks, and that no sender is
    // running while the main thread reads the records.
    for (auto& th : threads) th.join();
    EXPECT_TRUE(service->events().empty()) << "nothing is sent on the calling threads";
    EXPECT_TRUE(order->lines.empty());

    // A single frame has to deliver the whole backlog, not just a part of it.
    tw.Frames(1);
    ASSERT_EQ(service->events().size(), size_t{kThreads * kEach});
    ASSERT_EQ(order->lines.size(), size_t{2 * kThreads * kEach});

    // Per thread: its events and lines in the order it sent them, each event's line before it.
    std::vector<int> nextLine(kThreads, 0);
    std::vector<int> nextPaid(kThreads, 0);
    // The threads may interleave in any way, so the order is checked only within each thread, with
    // one expected index per thread.
    for (size_t k = 0; k < order->lines.size(); ++k) {
        const OrderSink::Entry& e = order->lines[k];
        const std::string& text = e.text;
        const size_t colon = text.rfind(':');
        if (text.rfind("line ", 0) == 0) {
            const int t = std::stoi(text.substr(5, colon - 5));
            EXPECT_EQ(std::stoi(text.substr(colon + 1)), nextLine[t]) << text;
            nextLine[t] += 1;
        } else if (text.rfind("KV >> Rewarded ad paid ", 0) == 0) {
            // 23 is the length of the prefix matched above, so the thread number starts there.
            const int t = std::stoi(text.substr(23, colon - 23));
            EXPECT_EQ(std::stoi(text.substr(colon + 1)), nextPaid[t]) << text;
            // Only even rounds send this event, so the next index expected from the same thread is
            // two higher.
            nextPaid[t] += 2;
            ASSERT_LT(e.eventsBefore, service->events().size());
            // The number of events before the line is the index of the event sent right after it.
            // Dropping the six characters of "KV >> " leaves the event name, so another thread's
            // event slipping in between would be caught.
            EXPECT_EQ(service->events()[e.eventsBefore].name, text.substr(6)) << "its event follows its line";
        } else {
            EXPECT_EQ(text, "KV >> Admob_rAd_LoadRequest_H_Ecpm");
        }
    }
    // Reaching 200 shows that no plain line of the thread was lost at the end, which the in-order
    // checks alone would not reveal.
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(nextLine[t], kEach);
}

TEST_F(AnalyticsTest, GateIsReadOnTheMainThreadWhenAHandedOverLineIsWritten) {
    // The gate is still open when the line is handed over and closes before the frame that would
    // write it. The line is dropped, so the value at delivery decides, not the value at the call.
    std::thread([this] { Logging::Log(tw.world(), "late line"); }).join();
    AdsManager::Logs = true;  // the manager came up before the next frame
    tw.Frames(1);
    EXPECT_FALSE(tw.log().Contains("late line"));
}

// One LogGamePlay call makes two events, and both must survive the hand-over in their original
// order.
TEST_F(AnalyticsTest, GameFlowEventsFromAnotherThreadAreHandedOverToo) {
    std::thread([this] { Analytics::LogGamePlay(tw.world(), "Now_Open_X"); }).join();
    EXPECT_TRUE(service->events().empty());
    tw.Frames(1);
    EXPECT_EQ(service->names(), (std::vector<std::string>{"Level_Play_Now_Open_X", "level_up"}));
}

// --- game-flow events ----------------------------------------------------------------------------

TEST_F(AnalyticsTest, GameFlowEventsHaveTheirShapes) {
    Analytics::LogLevelStart(tw.world(), "MainMenu");
    Analytics::LogGamePlay(tw.world(), "Scene_Compelte_1_DishSelection");
    Analytics::LogLevelComplete(tw.world(), "7");
    Analytics::LogEvent(tw.world(), "Shop", "Items", 2.5f);
    // Four calls give five events, since LogGamePlay sends its prefixed name and then level_up
    // with the bare name. 2.5 has an exact float form, so it compares equal after widening to
    // double.
    const std::vector<RecordedEvent> expected = {
        {"level_start", {{"level_name", std::string("MainMenu")}}},
        {"Level_Play_Scene_Compelte_1_DishSelection", {}},
        {"level_up", {{"level", std::string("Scene_Compelte_1_DishSelection")}}},
        {"Level_Complete_7", {}},
        {"Shop", {{"Items", 2.5}}},
    };
    EXPECT_EQ(service->events(), expected);
    EXPECT_TRUE(tw.log().lines.empty()) << "game-flow events write no debug line";
}

TEST_F(AnalyticsTest, NoOpOperationsSendNothing) {
    Analytics::initialize(true);
    Analytics::rewardedVideoFailed("Menu", 1);
    Analytics::rewardGivenToUser("Menu", 1);
    Analytics::GameOver();
    EXPECT_TRUE(service->events().empty());
    EXPECT_TRUE(tw.log().lines.empty());
}

// The fixture is avoided because it provides a service. Without one, events go nowhere but the ad
// event still writes its debug line, and FirebaseInit must get through its frames without logging
// anything.
TEST(AnalyticsWithoutServiceTest, EveryOperationIsHarmless) {
    TestWorld tw;
    Analytics::LogLevelStart(tw.world(), "MainMenu");
    Analytics::LogGamePlay(tw.world(), "A");
    Analytics::LogLevelComplete(tw.world(), "A");
    Analytics::LogEvent(tw.world(), "c", "n", 1);
    LogHelper::LogSender(tw.world(), Events::Initializing);
    EXPECT_EQ(tw.log().lines.size(), 1u) << "only the debug line of the ad event";
    tw->CreateObject("Firebase").AddComponent<FirebaseInit>();
    tw.Frames(2);
    EXPECT_EQ(tw.log().lines.size(), 1u);
}

// --- FirebaseInit --------------------------------------------------------------------------------

// Notes on which thread collection was switched on.
class ThreadNotingAnalytics : public RecordingAnalytics {
public:
    // The id is stored before the base class switches collection on, so once collection reads as
    // enabled through this path the thread is already noted.
    void SetCollectionEnabled(bool enabled) override {
        enabledOn = std::this_thread::get_id();
        RecordingAnalytics::SetCollectionEnabled(enabled);
    }
    // Atomic because it is written on the answering thread and read by the test. The default id
    // matches no thread, so differing from the main thread proves something only together with
    // collectionEnabled().
    std::atomic<std::thread::id> enabledOn{};
};

class FirebaseInitTest : public ::testing::Test {
protected:
    FirebaseInitTest() {
        tw->Provide<AnalyticsService>(service);
        // The qualified call bypasses the override above, so this setup step does not leave a
        // thread id behind.
        service->RecordingAnalytics::SetCollectionEnabled(false);  // so switching it on shows
        init = &tw->CreateObject("Firebase").AddComponent<FirebaseInit>();
    }
    TestWorld tw;
    std::shared_ptr<ThreadNotingAnalytics> service = std::make_shared<ThreadNotingAnalytics>();
    FirebaseInit* init = nullptr;
};

TEST_F(FirebaseInitTest, AvailableEnablesCollectionOnTheAnswerThreadAndStoresTheAppOnTheMainThread) {
    EXPECT_EQ(service->pendingDependencyChecks(), 0u) << "asked on the first frame, not at creation";
    tw.Frames(1);
    ASSERT_EQ(service->pendingDependencyChecks(), 1u);

    // No frame runs before the next checks, so enabling collection must not wait for the main
    // thread, while storing the app must.
    service->AnswerDependencyChecks(DependencyStatus::Available);
    EXPECT_TRUE(service->collectionEnabled());
    EXPECT_NE(service->enabledOn.load(), std::this_thread::get_id());
    EXPECT_EQ(init->app, nullptr) << "the component is not touched on the answer thread";

    tw.Frames(1);
    EXPECT_EQ(init->app.get(), service.get());
    EXPECT_TRUE(tw.log().lines.empty());
    // Further frames would expose a component that asks again on a later update.
    tw.Frames(3);
    EXPECT_EQ(service->pendingDependencyChecks(), 0u) << "asked once";
}

TEST_F(FirebaseInitTest, UnavailableWritesTheErrorLineAndLeavesCollectionAlone) {
    tw.Frames(1);
    // The status is answered off the main thread, so the error line appears only after the next
    // frame, with the status name at its end.
    service->AnswerDependencyChecks(DependencyStatus::StoreUnavailable);
    EXPECT_TRUE(tw.log().lines.empty()) << "the line waits for the main thread";
    tw.Frames(1);
    EXPECT_FALSE(service->collectionEnabled());
    EXPECT_EQ(init->app, nullptr);
    EXPECT_TRUE(
        tw.log().Contains("Could not resolve all Firebase dependencies: StoreUnavailable", LogLevel::Error));
}

TEST_F(FirebaseInitTest, AnswerAfterTheComponentIsGoneOnlyTouchesTheService) {
    tw.Frames(1);
    // The check is already pending when the object goes. The frame after Destroy lets the removal
    // finish before the answer arrives, and init must not be used from here on.
    tw->Destroy(init->gameObject());
    tw.Frames(1);
    service->AnswerDependencyChecks(DependencyStatus::Available);
    tw.Frames(1);
    EXPECT_TRUE(service->collectionEnabled());
    EXPECT_TRUE(tw.log().lines.empty());
}

}  // namespace
}  // namespace ws
