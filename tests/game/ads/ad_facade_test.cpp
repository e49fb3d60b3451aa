// The ad contract's own behaviour (reward helper, class-wide state, scene data) and the façade:
// it forwards to the ad manager and the app-open manager when they exist and does nothing when
// they do not.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ads/ad_handler.h"
#include "game/ads/admob_id.h"
#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/ads/vexa_ad_handler.h"
#include "game/state/game_manager.h"
#include "platform/engine/type_registry.h"
#include "platform/services/analytics/recording_analytics.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

using test::TestWorld;

// Stands in for the ad manager: records each contract call by name.
class FakeAdsManager : public AdsManager {
public:
    std::vector<std::string> calls;
    // The reward callback is stored, not run, so a test chooses when the reward arrives, even
    // after this manager has been destroyed. A later show call overwrites it.
    RewardUserDelegate lastReward;

    // Makes the fake loadable from scene JSON. The fields that come from AdHandler are taken in
    // through Inherit, and the two listed here are added by name, which must match the JSON keys.
    static void Describe(TypeInfo<FakeAdsManager>& t) {
        t.Inherit<AdHandler>();
        t.Field("doubleBanner", &FakeAdsManager::doubleBanner);
        t.Field("TestAdmob_ID", &FakeAdsManager::TestAdmob_ID);
    }

    // The comma expression records the call and then yields false, so the readiness queries are
    // journalled like the other calls and no ad ever reports itself ready.
    bool IsInterstitialAdReady() override { return Note("IsInterstitialAdReady"), false; }
    void ShowInterstitialAd() override { Note("ShowInterstitialAd"); }
    void showWaitInterstitial() override { Note("showWaitInterstitial"); }
    void LoadInterstitialAd() override { Note("LoadInterstitialAd"); }
    bool IsSmallFirstBannerReady() override { return Note("IsSmallFirstBannerReady"), false; }
    void Load_SmallBanner1() override { Note("Load_SmallBanner1"); }
    void Show_SmallBanner1() override { Note("Show_SmallBanner1"); }
    void Hide_SmallBanner1Event() override { Note("Hide_SmallBanner1Event"); }
    bool IsSecondBannerReady() override { return Note("IsSecondBannerReady"), false; }
    void Load_SmallBanner2() override { Note("Load_SmallBanner2"); }
    void Show_SmallBanner2() override { Note("Show_SmallBanner2"); }
    void Hide_SmallBanner2Event() override { Note("Hide_SmallBanner2Event"); }
    bool IsMediumBannerReady() override { return Note("IsMediumBannerReady"), false; }
    void LoadMediumBanner() override { Note("LoadMediumBanner"); }
    // The overload with a position writes that position's name between the brackets, while the one
    // without writes empty brackets, so a test can tell which of the two was called. showMREC is
    // expected to use the one without.
    void ShowMediumBanner(AdPosition position) override {
        Note("ShowMediumBanner(" + std::string(AdPositionName(position)) + ")");
    }
    void ShowMediumBanner() override { Note("ShowMediumBanner()"); }
    void HideMediumBannerEvent() override { Note("HideMediumBannerEvent"); }
    bool IsRewardedAdReady() override { return Note("IsRewardedAdReady"), false; }
    void LoadRewardedVideo() override { Note("LoadRewardedVideo"); }
    void ShowRewardedVideo(RewardUserDelegate d) override {
        Note("ShowRewardedVideo");
        lastReward = std::move(d);
    }
    void LoadRewardedInterstitial() override { Note("LoadRewardedInterstitial"); }
    void ShowRewardedInterstitialAd(RewardUserDelegate d) override {
        Note("ShowRewardedInterstitialAd");
        lastReward = std::move(d);
    }
    bool IsRewardedInterstitialAdReady() override { return Note("IsRewardedInterstitialAdReady"), false; }

private:
    void Note(std::string call) { calls.push_back(std::move(call)); }
};

// Counts calls instead of journalling them, which keeps app-open traffic apart from the ad
// manager's list: a test can check that one moved and the other stayed empty.
class FakeAppOpenAdManager : public AppOpenAdManager {
public:
    int shown = 0;
    void ShowAppOpenAd() override { ++shown; }
};

// The registry is global and outlives each test's world, so the type is registered only if an
// earlier test in the process has not done it already. Scene JSON can name FakeAdsManager only
// after this has run.
void RegisterFakes() {
    TypeRegistry& types = TypeRegistry::Global();
    if (!types.Of<FakeAdsManager>()) types.Register<FakeAdsManager>("FakeAdsManager");
}

using Op = void (*)(World&);
// One façade operation. The name serves both as the trace label on a failure and as the key for
// looking the method up in the type information, so it must match the registered method name
// exactly.
struct FacadeOp {
    const char* name;
    Op run;
};
// init takes a bool besides the world, so a lambda without captures wraps it to fit the plain
// function pointer type. The others already have that signature.
const FacadeOp kFacadeOps[] = {
    {"init", [](World& w) { VexaAdHandler::init(w, true); }},
    {"showBanner", &VexaAdHandler::showBanner},
    {"hideBanner", &VexaAdHandler::hideBanner},
    {"ShowInterstitial", &VexaAdHandler::ShowInterstitial},
    {"ShowOpenAd", &VexaAdHandler::ShowOpenAd},
    {"showMREC", &VexaAdHandler::showMREC},
    {"hideMREC", &VexaAdHandler::hideMREC},
};

// --- without managers ----------------------------------------------------------------------------

TEST(AdFacadeWithoutManagerTest, EveryOperationDoesNothing) {
    TestWorld tw;
    auto analytics = std::make_shared<RecordingAnalytics>();
    // A recording service is provided so that an analytics event sent by any operation would show
    // up in the check below.
    tw->Provide<AnalyticsService>(analytics);
    tw->CreateObject("Ads").AddComponent<VexaAdHandler>();  // the empty façade component is no manager
    for (const FacadeOp& op : kFacadeOps) {
        SCOPED_TRACE(op.name);
        op.run(tw.world());
        EXPECT_EQ(AdsManager::instance(tw.world()), nullptr);
    }
    // Work put off to a later frame gets two frames to show itself before the log and the events
    // are checked for being empty.
    tw.Frames(2);
    EXPECT_TRUE(tw.log().lines.empty());
    EXPECT_TRUE(analytics->events().empty());
    EXPECT_TRUE(GameConstants::firstTimeCheck) << "init still spends its one run";
}

// Calls each operation through the registered type information instead of the static function. All
// of them must be exposed with no argument, init included, although its static form takes a bool.
TEST(AdFacadeWithoutManagerTest, AuthoredControlsReachEveryOperationByName) {
    TestWorld tw;
    const TypeInfoBase* info = TypeRegistry::Global().Find("VexaAdHandler");
    ASSERT_NE(info, nullptr);
    auto& facade = tw->CreateObject("Ads").AddComponent<VexaAdHandler>();
    for (const FacadeOp& op : kFacadeOps) {
        const MethodInfo* method = info->FindMethod(op.name);
        ASSERT_NE(method, nullptr) << op.name;
        EXPECT_EQ(method->arg, ArgKind::None);
        method->call(facade, {});
    }
    EXPECT_TRUE(tw.log().lines.empty());
}

// --- with managers -------------------------------------------------------------------------------

class AdFacadeTest : public ::testing::Test {
protected:
    // The world member is built before this body runs. The component is added to an active object,
    // so it is created at once and can be found by the first façade call. The world owns it, and
    // the pointer dangles once a test destroys its object and a frame ends.
    AdFacadeTest() {
        RegisterFakes();
        manager = &tw->CreateObject("AdsManager").AddComponent<FakeAdsManager>();
    }
    // Hands over the journal and empties it, so each expectation covers just the calls made since
    // the previous one. Reading it twice in a row gives an empty list the second time.
    std::vector<std::string> Calls() {
        auto out = manager->calls;
        manager->calls.clear();
        return out;
    }
    using Calls_ = std::vector<std::string>;

    TestWorld tw;
    FakeAdsManager* manager = nullptr;
};

// The cases share one world and one manager, so each sets doubleBanner for itself and drains the
// journal. With the flag on, showBanner gives two entries in order, first banner then second; with
// it off, just the first. ShowOpenAd expects none, as it does not go to this manager.
TEST_F(AdFacadeTest, OperationsForwardToTheManager) {
    struct Case {
        Op run;
        bool doubleBanner;
        Calls_ expected;
    };
    const Case cases[] = {
        {&VexaAdHandler::showBanner, false, {"Show_SmallBanner1"}},
        {&VexaAdHandler::showBanner, true, {"Show_SmallBanner1", "Show_SmallBanner2"}},
        {&VexaAdHandler::hideBanner, false, {"Hide_SmallBanner1Event"}},
        {&VexaAdHandler::hideBanner, true, {"Hide_SmallBanner1Event", "Hide_SmallBanner2Event"}},
        {&VexaAdHandler::ShowInterstitial, false, {"showWaitInterstitial"}},
        // the rectangle at bottom left takes the first small banner's place, and gives it back
        {&VexaAdHandler::showMREC, true, {"ShowMediumBanner()", "Hide_SmallBanner1Event"}},
        {&VexaAdHandler::hideMREC, true, {"HideMediumBannerEvent", "Show_SmallBanner1"}},
        {&VexaAdHandler::ShowOpenAd, false, {}},
    };
    for (const Case& c : cases) {
        manager->doubleBanner = c.doubleBanner;
        c.run(tw.world());
        EXPECT_EQ(Calls(), c.expected);
    }
}

// The journal is read once, after both init calls. Two entries in total, one for each banner, show
// that the second call added nothing even though its bool differs; a repeat would have left four.
TEST_F(AdFacadeTest, InitShowsTheBannersOnceARun) {
    manager->doubleBanner = true;
    VexaAdHandler::init(tw.world(), false);
    VexaAdHandler::init(tw.world(), true);
    EXPECT_EQ(Calls(), (Calls_{"Show_SmallBanner1", "Show_SmallBanner2"}));
    EXPECT_TRUE(GameConstants::firstTimeCheck);
}

// Follows the app-open manager through three states: not yet created, live, and destroyed. The
// count goes from 0 to 1 only while it is live, and the ad manager's journal stays empty.
TEST_F(AdFacadeTest, ShowOpenAdGoesToTheAppOpenManagerOnly) {
    auto& object = tw->CreateObject("AppOpen");
    object.SetActive(false);  // not created yet: it stores itself in Instance when it is
    auto& appOpen = object.AddComponent<FakeAppOpenAdManager>();
    VexaAdHandler::ShowOpenAd(tw.world());
    EXPECT_EQ(appOpen.shown, 0) << "no app-open manager stored yet";
    object.SetActive(true);
    EXPECT_EQ(AppOpenAdManager::Instance.get(), &appOpen);
    VexaAdHandler::ShowOpenAd(tw.world());
    EXPECT_EQ(appOpen.shown, 1);
    EXPECT_TRUE(Calls().empty());
    tw->Destroy(appOpen.gameObject());
    // Destruction waits for the end of the frame, so this frame must run before the last call.
    // That call has no expectation after it: the test passes if it returns normally, and appOpen
    // must not be read any more.
    tw.Frames(1);
    VexaAdHandler::ShowOpenAd(tw.world());  // a destroyed app-open manager is no manager
}

// The manager's object is in the survivor scene by the time the lookup has returned it, so loading
// an empty scene leaves it in place. After an explicit destroy and a frame, the lookup gives null
// and showBanner has to cope with that.
TEST_F(AdFacadeTest, ManagerFoundOnceIsKeptAcrossSceneLoads) {
    ASSERT_EQ(AdsManager::instance(tw.world()), manager);
    EXPECT_EQ(manager->gameObject().scene(), kSurvivorScene);
    ASSERT_EQ(tw.LoadSceneJson("Next", R"({ "name": "Next", "objects": [] })"), "");
    EXPECT_EQ(AdsManager::instance(tw.world()), manager);
    VexaAdHandler::showBanner(tw.world());
    EXPECT_EQ(Calls(), Calls_{"Show_SmallBanner1"});

    tw->Destroy(manager->gameObject());
    tw.Frames(1);
    EXPECT_EQ(AdsManager::instance(tw.world()), nullptr);
    VexaAdHandler::showBanner(tw.world());
}

TEST(AdManagerLookupTest, InactiveManagerIsNotFound) {
    RegisterFakes();
    TestWorld tw;
    auto& object = tw->CreateObject("AdsManager");
    object.SetActive(false);  // a manager stores itself when created, which waits for activation
    object.AddComponent<FakeAdsManager>();
    EXPECT_EQ(AdsManager::instance(tw.world()), nullptr);
    // Activation runs the creation hook straight away, so the lookup succeeds without a frame in
    // between.
    object.SetActive(true);
    EXPECT_NE(AdsManager::instance(tw.world()), nullptr);
}

// --- the contract's own behaviour ----------------------------------------------------------------

TEST_F(AdFacadeTest, ShowRewardedAdsBothAlternatesStartingWithTheVideo) {
    int rewards = 0;
    // Which ad to show depends on state kept between calls: three calls give video, interstitial,
    // video. Each passes a callback, and the fake holds only the third, so running it once raises
    // the count from 0 to 1.
    for (int i = 0; i < 3; ++i) manager->ShowRewardedAdsBoth([&rewards] { ++rewards; });
    EXPECT_EQ(Calls(), (Calls_{"ShowRewardedVideo", "ShowRewardedInterstitialAd", "ShowRewardedVideo"}));
    manager->lastReward();
    EXPECT_EQ(rewards, 1) << "the caller's callback is handed through";
}

TEST_F(AdFacadeTest, ShowRewardVideoRewardsThroughGiveRewardUngated) {
    // The debug line is the only visible sign that the reward was given, so logging is switched on
    // before the reward is asked for.
    AdsManager::Logs = true;
    manager->ShowRewardVideo();
    ASSERT_TRUE(manager->lastReward);
    manager->lastReward();
    EXPECT_TRUE(tw.log().Contains("RewardGiven", LogLevel::Debug));

    // A reward that arrives after the handler is gone does nothing.
    auto late = manager->lastReward;
    // The callback was copied because the manager's own member goes away with it. Emptying the log
    // drops the earlier RewardGiven line, so an empty log at the end shows that the late call
    // wrote nothing.
    tw.log().lines.clear();
    tw->Destroy(manager->gameObject());
    tw.Frames(1);
    late();
    EXPECT_TRUE(tw.log().lines.empty());
}

// The inner block changes the static state and then lets its world go. The second world must find
// it all back at the defaults. The ad statuses are set to values other than NotLoaded, so one that
// was not reset would show.
TEST(AdClassWideStateTest, EveryWorldStartsFresh) {
    RegisterFakes();
    {
        TestWorld tw;
        auto& m = tw->CreateObject("AdsManager").AddComponent<FakeAdsManager>();
        ASSERT_EQ(AdsManager::instance(tw.world()), &m);
        AdsManager::Logs = true;
        AdHandler::iAdStatus = AdHandler::rAdStatus = AdHandler::riAdStatus = AdsLoadingStatus::Loading;
        AdHandler::smallBannerStatus = AdHandler::small2ndBannerStatus = AdsLoadingStatus::NoInventory;
        AdHandler::mediumBannerStatus = AdsLoadingStatus::Loaded;
        VexaAdHandler::init(tw.world(), false);
    }
    TestWorld tw;
    EXPECT_FALSE(AdsManager::Logs);
    EXPECT_FALSE(GameConstants::firstTimeCheck);
    EXPECT_EQ(AdsManager::instance(tw.world()), nullptr);
    EXPECT_EQ(AppOpenAdManager::Instance.get(), nullptr);
    for (AdsLoadingStatus s :
         {AdHandler::iAdStatus, AdHandler::rAdStatus, AdHandler::riAdStatus, AdHandler::smallBannerStatus,
          AdHandler::small2ndBannerStatus, AdHandler::mediumBannerStatus})
        EXPECT_EQ(s, AdsLoadingStatus::NotLoaded);
}

// Loads a manager from JSON and finds it through the normal lookup. The two flags are given the
// opposite of their defaults, and each id has its own short value, so a field left unread or
// swapped with another fails the comparison.
TEST(AdSceneDataTest, HandlerFieldsAndUnitRecordLoadFromScene) {
    RegisterFakes();
    TestWorld tw;
    const std::string error = tw.LoadSceneJson("Ads", R"({ "name": "Ads", "objects": [
        { "id": "wait", "name": "WaitOverlay", "active": false },
        { "name": "AdsManager", "components": [ { "type": "FakeAdsManager",
            "EnableTestModeAds": true, "DisableDebugLogs": false, "Loading": "#wait",
            "doubleBanner": true,
            "TestAdmob_ID": { "OzmiId": "g", "OzmiInterstitialID": "oi", "OzmiRewardedVideoID": "or",
                              "IntersitialID": "i", "smallBannerMediumID1": "b1m", "smallBannerLowID1": "b1l",
                              "smallBannerMediumID2": "b2m", "smallBannerLowID2": "b2l",
                              "MRECMediumID": "mm", "MRECLowID": "ml", "RewardedVideoID": "rv",
                              "RewardedIntID": "ri" } } ] } ] })");
    ASSERT_EQ(error, "");
    // The lookup returns the AdsManager base, so the cast also proves that the type name in the
    // JSON produced the fake.
    FakeAdsManager* m = dynamic_cast<FakeAdsManager*>(AdsManager::instance(tw.world()));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->EnableTestModeAds);
    EXPECT_FALSE(m->DisableDebugLogs);
    // The reference "#wait" is resolved by the object's id, not its name, and it resolves even
    // though that object is inactive.
    ASSERT_TRUE(m->Loading);
    EXPECT_EQ(m->Loading->name(), "WaitOverlay");
    EXPECT_TRUE(m->doubleBanner);
    const ADMobID& id = m->TestAdmob_ID;
    const std::vector<std::string> loaded = {id.OzmiId,
                                             id.OzmiInterstitialID,
                                             id.OzmiRewardedVideoID,
                                             id.IntersitialID,
                                             id.smallBannerMediumID1,
                                             id.smallBannerLowID1,
                                             id.smallBannerMediumID2,
                                             id.smallBannerLowID2,
                                             id.MRECMediumID,
                                             id.MRECLowID,
                                             id.RewardedVideoID,
                                             id.RewardedIntID};
    EXPECT_EQ(loaded, (std::vector<std::string>{"g", "oi", "or", "i", "b1m", "b1l", "b2m", "b2l", "mm", "ml",
                                                "rv", "ri"}));
}

// Adds the component from code, with no scene data, so the values checked are the ones its members
// start with.
TEST(AdSceneDataTest, HandlerDefaultsSilenceTheLog) {
    RegisterFakes();
    TestWorld tw;
    auto& m = tw->CreateObject("AdsManager").AddComponent<FakeAdsManager>();
    EXPECT_TRUE(m.DisableDebugLogs);
    EXPECT_FALSE(m.EnableTestModeAds);
    EXPECT_FALSE(m.Loading);
}

}  // namespace
}  // namespace ws
