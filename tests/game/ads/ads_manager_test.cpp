// The ad manager over the scripted networks: start-up online and offline, the tier pattern of
// every format (load, loaded, failed, show failure, second network and back), the fallback lists,
// the rewarded paths, the banners and the medium rectangle.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/ads/ads_manager.h"
#include "game/ads/loading_screen.h"
#include "game/ads/vexa_ad_handler.h"
#include "tests/game/ads/ads_test_support.h"

namespace ws {
namespace {

using test::AdsWorld;
using Status = AdsLoadingStatus;
using Names = std::vector<std::string>;

// The events whose names contain any of the given parts, in order.
Names Only(const Names& events, std::initializer_list<const char*> parts) {
    // Matching is by case-sensitive substring, and the break keeps an event that fits two parts
    // from being listed twice. Callers rely on the exact letters: "_iAd_" does not pick up
    // "Admob_riAd_..." because an r stands between the underscore and the i.
    Names out;
    for (const std::string& e : events)
        for (const char* part : parts)
            if (e.find(part) != std::string::npos) {
                out.push_back(e);
                break;
            }
    return out;
}

// A manager with its wait overlay, started online; the scheduled loads (banners, rectangle,
// interstitial) have been asked for.
class AdsManagerTest : public ::testing::Test {
protected:
    // The overlay is made inactive before the LoadingScreen is added, so nothing counts down or
    // hides during setup. The manager takes the overlay as an argument, while the screen gets its
    // pointer back to the manager last, because the manager does not exist until then.
    AdsManagerTest() {
        overlay = &w.tw->CreateObject("WaitOverlay");
        overlay->SetActive(false);
        auto& screen = overlay->AddComponent<ads::LoadingScreen>();
        m = &w.AddManager(false, overlay);
        screen.aDs = m;
    }
    // StartOnline brings up the rewarded formats; the step then passes the delay by 0.1 s, which
    // puts the interstitial, first banner and rectangle requests out. They are still unanswered on
    // return, so a test decides whether each one fills or fails.
    void StartAndScheduleLoads() {
        w.StartOnline();
        w.tw.Step(AdsManager::kRemainingAdsDelay + 0.1);
    }
    // Needs an interstitial request that is still out. The frame is required because the network's
    // answer is handed to the main thread, and the manager holds no ad before that. A failed
    // ASSERT here returns from this helper alone, not from the calling test.
    void FillInterstitial() {
        ASSERT_TRUE(w.primary().FillLoad("inter"));
        w.Frame();
        ASSERT_TRUE(m->IsInterstitialAdReady());
    }
    // Raises the overlay and lets it hide itself, which shows the interstitial.
    void ShowThroughOverlay() {
        // Nothing calls the show directly: the façade raises the overlay, and the overlay's own
        // hiding triggers the show of whichever network is selected. The extra 0.05 s carries the
        // step past the wait. Tests use this same path for the second network's ad.
        VexaAdHandler::ShowInterstitial(w.tw.world());
        ASSERT_TRUE(overlay->activeSelf()) << "the overlay goes up first";
        w.tw.Step(ads::LoadingScreen::kWaitRealSeconds + 0.05);
        EXPECT_FALSE(overlay->activeSelf());
    }

    // The world is declared first, so it is ready when the constructor body creates objects in it.
    // The two pointers below refer to objects living in that world and own nothing.
    AdsWorld w;
    GameObject* overlay = nullptr;
    AdsManager* m = nullptr;
};

// --- start-up ----------------------------------------------------------------------------------

TEST_F(AdsManagerTest, OnlineStartInitialisesBothNetworksThenLoadsInStages) {
    // One frame is enough for the manager to ask both networks to initialise, yet no load may go
    // out until the primary one has answered.
    w.Frame();
    EXPECT_EQ(w.primary().initializeCalls(), 1);
    EXPECT_EQ(w.second().initializeCalls(), 1);
    EXPECT_EQ(w.primary().loadCalls("video"), 0) << "nothing loads before the network is up";
    EXPECT_EQ(w.analytics->pendingDependencyChecks(), 1u);

    // The answer arrives on the network's own thread, so the flag must not change until a frame
    // has run the deferred work. The rewarded formats are requested in that same frame; the other
    // formats wait for the delay below.
    w.primary().CompleteInitialization();
    EXPECT_FALSE(m->isAdmobInitialized) << "the completion waits for the main thread";
    w.Frame();
    EXPECT_TRUE(m->isAdmobInitialized);
    EXPECT_EQ(w.primary().loadCalls("video"), 1);
    EXPECT_EQ(w.primary().loadCalls("rinter"), 1);
    EXPECT_EQ(w.primary().loadCalls("inter"), 0);
    EXPECT_EQ(w.primary().loadCalls("b1m"), 0);

    w.tw.Step(AdsManager::kRemainingAdsDelay + 0.1);
    EXPECT_EQ(w.primary().loadCalls("inter"), 1);
    EXPECT_EQ(w.primary().loadCalls("b1m"), 1);
    EXPECT_EQ(w.primary().loadCalls("b2m"), 0) << "the second banner only with doubleBanner";
    EXPECT_EQ(w.primary().loadCalls("mrec_m"), 1);
    // The list fixes the order of the stages: rewarded interstitial before rewarded video, then
    // the rectangle before the interstitial. The first banner was requested as well, but it sends
    // no event with this prefix, so it does not appear here.
    EXPECT_EQ(Only(w.Events(), {"Admob"}),
              (Names{"AdmobInitializing", "Admob_riAd_LoadRequest_H_Ecpm", "Admob_rAd_LoadRequest_H_Ecpm",
                     "Admob_MB_LoadRequest_M_Ecpm", "Admob_iAd_LoadRequest_H_Ecpm"}));
}

TEST_F(AdsManagerTest, OfflineStartWaitsFiveRealSecondsThenStartsBothNetworks) {
    // Reachability is switched off before the first frame, since the manager picks the delayed
    // start there.
    w.reachability->now = Reachability::NotReachable;
    w.Frame();
    w.tw->time().timeScale = 0;  // real time, not game time
    // Stops 0.1 s short of the delay, and the later step of 0.2 s ends 0.1 s past it. With the
    // time scale at 0, a timer on game time would never get there.
    w.tw.Step(AdsManager::kStartDelayOffline - 0.1);
    EXPECT_EQ(w.primary().initializeCalls(), 0);
    EXPECT_EQ(w.second().initializeCalls(), 0);
    EXPECT_TRUE(m->isAdmobInitialized) << "busy mark of the delayed start";
    w.tw.Step(0.2);
    EXPECT_EQ(w.primary().initializeCalls(), 1);
    EXPECT_EQ(w.second().initializeCalls(), 1);
    EXPECT_EQ(w.analytics->pendingDependencyChecks(), 0u) << "the delayed start leaves analytics alone";

    // Even with the network up, each load checks reachability for itself. A refused request must
    // also leave the status at NotLoaded, because a status of Loading would block later requests.
    w.primary().CompleteInitialization();
    w.Frame();
    m->LoadInterstitialAd();
    m->Load_SmallBanner1();
    EXPECT_EQ(w.primary().loadCalls("video"), 0) << "offline, each load does nothing";
    EXPECT_EQ(w.primary().loadCalls("inter"), 0);
    EXPECT_EQ(w.primary().loadCalls("b1m"), 0);
    EXPECT_EQ(AdHandler::iAdStatus, Status::NotLoaded);
}

TEST_F(AdsManagerTest, ASecondManagerGoesButStillResetsTheMarksAndTheLogSwitch) {
    // The live manager was added with DisableDebugLogs false, and Logs is false to match. The
    // marks are set to shown by hand so that a reset to 0 can be told from a mark that was never
    // written.
    w.StartOnline();
    Settings& settings = w.tw->settings();
    for (const char* mark : {AdsManager::kShowBanner1, AdsManager::kShowBanner2, AdsManager::kShowMediumBanner})
        settings.SetInt(mark, AdsManager::kMarkShown);
    EXPECT_FALSE(AdsManager::Logs);

    GameObject& object = w.tw->CreateObject("AdsManager (later scene)");
    // The object stays inactive while its fields are set, so the second manager sees them when it
    // is created. Activating it resets the marks and copies the flag into Logs at once, before the
    // duplicate is removed.
    object.SetActive(false);
    auto& later = object.AddComponent<AdsManager>();
    later.doubleBanner = true;
    later.DisableDebugLogs = true;
    object.SetActive(true);
    for (const char* mark : {AdsManager::kShowBanner1, AdsManager::kShowBanner2, AdsManager::kShowMediumBanner})
        EXPECT_EQ(settings.GetInt(mark), 0) << mark;
    EXPECT_TRUE(AdsManager::Logs);
    // The frames give the duplicate time to disappear. Both the instance and the initialise count
    // must still belong to the first manager afterwards.
    w.tw.Frames(2);
    EXPECT_EQ(AdsManager::instance(w.tw.world()), m);
    EXPECT_EQ(w.tw->Find("AdsManager (later scene)"), nullptr);
    EXPECT_EQ(w.primary().initializeCalls(), 1) << "only the live manager starts the networks";
}

// --- interstitial ------------------------------------------------------------------------------

TEST_F(AdsManagerTest, InterstitialShownAndClosedReloadsOnThePrimaryNetwork) {
    // Follows one ad through its whole life. The status goes Loading, NotLoaded at opening, Loaded
    // at the impression, and Loading again after the close, so Loaded here does not mean that an
    // ad is ready to show.
    StartAndScheduleLoads();
    EXPECT_EQ(AdHandler::iAdStatus, Status::Loading);
    // Each load request adds one entry to this list, which a show failure would run to reach the
    // second network. Opening the ad empties it.
    EXPECT_EQ(AdsManager::Int_Ozmi.size(), 1u);
    FillInterstitial();
    // Taken now because the ad is destroyed when it closes, and the expected event below needs
    // this text.
    const std::string response = m->Interstitial_High_Ecpm->GetResponseInfo().ToString();
    EXPECT_EQ(AdHandler::iAdStatus, Status::Loading) << "Loading until it is shown";
    EXPECT_EQ(w.CountEvent("Admob_iAd_Loaded_H_Ecpm"), 0) << "the impression sends it, not the load";

    ShowThroughOverlay();
    EXPECT_EQ(w.primary().showCalls("inter"), 1);
    w.primary().Opened("inter");
    w.Frame();
    EXPECT_EQ(AdHandler::iAdStatus, Status::NotLoaded);
    EXPECT_EQ(AdsManager::Int_Ozmi.size(), 0u);
    w.primary().Impression("inter");
    w.Frame();
    EXPECT_EQ(AdHandler::iAdStatus, Status::Loaded);
    w.primary().Closed("inter");
    w.Frame();
    EXPECT_EQ(AdHandler::iAdStatus, Status::Loading) << "closed: destroyed and loaded again";
    EXPECT_EQ(w.primary().loadCalls("inter"), 2);
    // The two parts catch both the tier events and the plain messages, so their interleaving is
    // checked too. The last entry is the new request that the close makes.
    EXPECT_EQ(Only(w.Events(), {"_iAd_", "Interstitial ad"}),
              (Names{"Admob_iAd_LoadRequest_H_Ecpm", "Interstitial ad loaded with response : " + response,
                     "Admob_iAd_WillDisplay_H_Ecpm", "Interstitial ad full screen content opened.",
                     "Admob_iAd_Displayed_H_Ecpm", "Interstitial ad recorded an impression.",
                     "Admob_iAd_Loaded_H_Ecpm", "Interstitial ad full screen content closed.",
                     "Admob_iAd_Closed_H_Ecpm", "Admob_iAd_LoadRequest_H_Ecpm"}));
    EXPECT_FALSE(m->Interstitial_High_Ecpm) << "the shown ad is destroyed";
}

TEST_F(AdsManagerTest, InterstitialShowFailureGoesToTheSecondNetworkAndBack) {
    StartAndScheduleLoads();
    FillInterstitial();
    ShowThroughOverlay();
    // The failure comes after a successful load, at the show. It runs the stored fallback entry,
    // which asks the second network for an ad and turns the primary selection flag off.
    w.primary().FailedToShow("inter", AdErrorCode::Internal);
    w.Frame();
    EXPECT_EQ(AdHandler::iAdStatus, Status::NoInventory);
    EXPECT_FALSE(AdsManager::Interstitial_HighEcpm);
    EXPECT_TRUE(AdsManager::OzmiAds);
    EXPECT_EQ(w.second().loadCalls("second_inter"), 1);
    EXPECT_TRUE(w.second().lastLoadHadListener("second_inter"));
    EXPECT_EQ(AdsManager::Int_Ozmi.size(), 1u) << "a failure does not clear the list";

    // The second network answers, even with a failure: it is selected and "loaded".
    w.second().LoadFailed("second_inter", SecondNetworkLoadError::NoFill, "none");
    // The listener treats a load failure like a load: the status becomes Loaded, and the event
    // ending in "_loaded" is sent although the answer was NO_FILL. That is why the overlay can be
    // raised for this network straight afterwards.
    w.Frame();
    EXPECT_EQ(AdHandler::iAdStatus, Status::Loaded);
    EXPECT_TRUE(w.tw.log().Contains("Error loading Ad Unit: second_inter - NO_FILL - none"));
    ShowThroughOverlay();
    EXPECT_EQ(w.second().showCalls("second_inter"), 1);

    // A skipped ad ends the turn of the second network just as well. The flags swap back and the
    // status drops to NotLoaded, so the next interstitial needs a fresh request from a caller.
    w.second().ShowComplete("second_inter", ShowCompletionState::Skipped);
    w.Frame();
    EXPECT_EQ(AdHandler::iAdStatus, Status::NotLoaded);
    EXPECT_TRUE(AdsManager::Interstitial_HighEcpm);
    EXPECT_FALSE(AdsManager::OzmiAds);
    EXPECT_EQ(w.primary().loadCalls("inter"), 1) << "back on the primary network, but no load started";
    EXPECT_EQ(Only(w.Events(), {"iAd_NoInv", "Ozmi_Int", "ozmi_inter"}),
              (Names{"Admob_iAd_NoInventery_H_Ecpm", "Load_Ozmi_Int", "ozmi_interstitial_loaded"}));
}

TEST_F(AdsManagerTest, WaitOverlayNeedsAShowableAdOfTheSelectedNetwork) {
    // The interstitial has been requested but not filled, so the primary network holds nothing
    // showable. Setting OzmiAds alone must not raise the overlay, because the primary flag is
    // still set and decides which network is asked.
    StartAndScheduleLoads();
    m->showWaitInterstitial();
    EXPECT_FALSE(overlay->activeSelf()) << "primary selected, nothing held";
    AdsManager::OzmiAds = true;  // a second-network ad would be there, but the primary is selected
    m->showWaitInterstitial();
    EXPECT_FALSE(overlay->activeSelf());
}

// Each entry of the fallback list runs the Load once: two requests made before a show failure
// ask the second network twice.
TEST_F(AdsManagerTest, FallbackListWithSeveralEntriesRunsEachOnce) {
    // The scheduled request adds the first entry. Its failure frees the status without removing
    // that entry, so the second request adds another and the list holds 2.
    StartAndScheduleLoads();
    w.primary().FailLoad("inter", AdErrorCode::NoFill);
    w.Frame();
    m->LoadInterstitialAd();
    EXPECT_EQ(AdsManager::Int_Ozmi.size(), 2u);
    FillInterstitial();
    ShowThroughOverlay();
    // One failed show now runs both entries: two loads and two events on the second network. The
    // list still holds 2 afterwards, because running it does not empty it.
    w.primary().FailedToShow("inter", AdErrorCode::AdNotReady);
    w.Frame();
    EXPECT_EQ(w.second().loadCalls("second_inter"), 2);
    EXPECT_EQ(w.CountEvent("Load_Ozmi_Int"), 2);
    EXPECT_EQ(AdsManager::Int_Ozmi.size(), 2u);
}

// A failed primary load used to leave the status at Loading, which blocked the format for the
// rest of the run. The failure now sets it back to NotLoaded: nothing is retried by itself, but
// the next request loads.
TEST_F(AdsManagerTest, FailedPrimaryLoadLetsALaterRequestLoadAgain) {
    struct Format {
        const char* unit;
        Status* status;
        std::function<void(AdsManager&)> load;
        std::string failureText;
    };
    // Each row ties a scripted unit to its static status and its load method, so one loop can
    // check the same rule for three formats. The pointers let the loop read the current status
    // after every step.
    const Format formats[] = {
        {"inter", &AdHandler::iAdStatus, [](AdsManager& a) { a.LoadInterstitialAd(); },
         "Interstitial ad failed to load an ad with error : "},
        {"video", &AdHandler::rAdStatus, [](AdsManager& a) { a.LoadRewardedVideo(); },
         "Rewarded ad failed to load an ad with error : "},
        {"rinter", &AdHandler::riAdStatus, [](AdsManager& a) { a.LoadRewardedInterstitial(); },
         "Rewarded interstitial ad failed to load an ad with error : "},
    };
    // By now all three formats have a request out: the rewarded ones since initialisation, the
    // interstitial since the delay ran out.
    StartAndScheduleLoads();
    for (const Format& f : formats) {
        SCOPED_TRACE(f.unit);
        EXPECT_EQ(*f.status, Status::Loading);
        // A status of Loading works as the guard against a second request, so this call must leave
        // the count at 1.
        f.load(*m);
        EXPECT_EQ(w.primary().loadCalls(f.unit), 1) << "no second request while one is out";
        ASSERT_TRUE(w.primary().FailLoad(f.unit, AdErrorCode::NoFill));
        EXPECT_EQ(*f.status, Status::Loading) << "the change waits for the main thread";
        w.Frame();
        EXPECT_EQ(*f.status, Status::NotLoaded);
        EXPECT_EQ(w.primary().loadCalls(f.unit), 1) << "nothing is retried by itself";
        // With the status back at NotLoaded the guard lets the request through, and the count goes
        // from 1 to 2.
        f.load(*m);
        EXPECT_EQ(w.primary().loadCalls(f.unit), 2);
        // Covers the answer that carries neither an ad nor an error. It must free the status as
        // well, or the format would stay blocked by its own guard.
        ASSERT_TRUE(w.primary().AnswerLoadWithNothing(f.unit));
        w.Frame();
        EXPECT_EQ(*f.status, Status::NotLoaded) << "neither ad nor error counts as a failure too";
    }
    const Names events = w.Events();
    // The interstitial's message is recorded as an analytics event, while the messages of the two
    // rewarded formats are looked up in the log.
    EXPECT_EQ(w.CountEvent("Unexpected error: Interstitial load event fired with null ad and null error."), 1);
    EXPECT_TRUE(w.tw.log().Contains("Rewarded ad failed to load an ad with error : "));
    EXPECT_TRUE(w.tw.log().Contains("Unexpected error: Rewarded interstitial load event fired with null ad and null error."));
}

// --- rewarded ----------------------------------------------------------------------------------

class RewardedTest : public AdsManagerTest {
protected:
    // Starting online is enough here, because both rewarded formats are requested as soon as the
    // network is up, without the delay the other formats wait for.
    RewardedTest() { w.StartOnline(); }
    // The counters show which action ran and how often. Both actions run on the main thread, so a
    // test needs a frame before it reads them.
    void Show() {
        m->ShowMyRewardedVideo([this] { ++successes; }, [this] { ++failures; });
    }
    int successes = 0;
    int failures = 0;
};

TEST_F(RewardedTest, BeforeAnythingLoadedBothShowCallsAreSentAndNoActionRuns) {
    // Neither format has been filled. The call tries the video first and then the rewarded
    // interstitial, sending each show event before it finds that there is nothing to show.
    Show();
    w.tw.Frames(2);
    EXPECT_EQ(Only(w.Events(), {"ShowCall"}), (Names{"Admob_rAd_ShowCall_H_Ecpm", "Admob_riAd_ShowCall_H_Ecpm"}));
    EXPECT_EQ(successes + failures, 0);
    EXPECT_EQ(w.primary().showCalls("video") + w.primary().showCalls("rinter"), 0);
}

TEST_F(RewardedTest, WatchedToTheEndRunsTheSuccessActionTwiceAndReloads) {
    ASSERT_TRUE(w.primary().FillLoad("video"));
    w.Frame();
    ASSERT_TRUE(m->IsRewardedAdReady());
    Show();
    EXPECT_EQ(w.primary().showCalls("video"), 1);
    // The success action is tied to two callbacks of one viewing, opening and reward, so the count
    // goes from 0 to 1 to 2. A caller that grants something in this action gets it run twice.
    w.primary().Opened("video");
    EXPECT_EQ(successes, 0) << "the action waits for the main thread";
    w.Frame();
    EXPECT_EQ(successes, 1) << "at opening";
    w.primary().Impression("video");
    w.primary().Reward("video", {"coins", 3});
    w.Frame();
    EXPECT_EQ(successes, 2) << "and at the reward";
    EXPECT_EQ(AdHandler::rAdStatus, Status::Loaded);
    EXPECT_TRUE(w.tw.log().Contains("Rewarded ad granted a reward: 3 coins"));
    w.primary().Closed("video");
    w.Frame();
    EXPECT_EQ(w.primary().loadCalls("video"), 2);
    EXPECT_EQ(failures, 0);
    // "rAd" leaves out the rewarded interstitial, whose names contain "riAd". The Loaded event
    // comes after Displayed, as it does for the interstitial.
    EXPECT_EQ(Only(w.Events(), {"rAd"}),
              (Names{"Admob_rAd_LoadRequest_H_Ecpm", "Admob_rAd_ShowCall_H_Ecpm", "Admob_rAd_WillDisplay_H_Ecpm",
                     "Admob_rAd_Displayed_H_Ecpm", "Admob_rAd_Loaded_H_Ecpm", "Admob_rAd_Closed_H_Ecpm",
                     "Admob_rAd_LoadRequest_H_Ecpm"}));
}

TEST_F(RewardedTest, ShowFailureRunsFailOnceAndMovesToTheSecondNetwork) {
    ASSERT_TRUE(w.primary().FillLoad("video"));
    w.Frame();
    Show();
    // The failure itself selects the second network and requests its ad without a listener. No
    // answer to that load is therefore needed before the next show goes there.
    w.primary().FailedToShow("video", AdErrorCode::AdNotReady);
    w.Frame();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(AdHandler::rAdStatus, Status::NoInventory);
    EXPECT_EQ(w.CountEvent("Admob_rAd_NoInventery_H_Ecpm"), 1);
    EXPECT_EQ(w.second().loadCalls("second_reward"), 1);
    EXPECT_FALSE(w.second().lastLoadHadListener("second_reward"));

    Show();
    EXPECT_EQ(w.second().showCalls("second_reward"), 1) << "the next show goes to the second network";
    // Closed before the end: nothing changes, nothing loads.
    w.second().ShowComplete("second_reward", ShowCompletionState::Skipped);
    // A skipped ad gives no reward and leaves the second network selected, unlike the
    // interstitial, where any end of the show returns to the primary one.
    w.Frame();
    EXPECT_TRUE(AdsManager::OzmiRewarded);
    EXPECT_EQ(w.second().loadCalls("second_reward"), 1);
    EXPECT_EQ(successes, 0) << "the second network runs only NotifyReward";
}

TEST_F(RewardedTest, SecondNetworkCompletionRewardsThroughTheDelegateAndReloads) {
    // The flags are set by hand to stand where a failed primary show would leave them, without
    // playing that failure through.
    AdsManager::RewardVideo_High_Ecpm = false;
    AdsManager::OzmiRewarded = true;
    int rewarded = 0;
    m->ShowRewardedVideo(AdHandler::RewardUserDelegate([&rewarded] { ++rewarded; }));
    EXPECT_EQ(w.second().showCalls("second_reward"), 1);
    // Completion does three things: it runs the delegate, hands the selection back to the primary
    // network, and asks the second one for another ad, this time with a listener.
    w.second().ShowComplete("second_reward", ShowCompletionState::Completed);
    w.Frame();
    EXPECT_EQ(rewarded, 1);
    EXPECT_TRUE(AdsManager::RewardVideo_High_Ecpm);
    EXPECT_EQ(w.second().loadCalls("second_reward"), 1);
    EXPECT_TRUE(w.second().lastLoadHadListener("second_reward"));
    EXPECT_TRUE(w.tw.log().Contains("Ozmi Ads Rewarded Ad Completed"));

    // Its answer selects the second network again.
    w.second().Loaded("second_reward");
    // Because that load had a listener, its answer moves the selection once more, so the second
    // network is used again for the next video.
    w.Frame();
    EXPECT_TRUE(AdsManager::OzmiRewarded);
    EXPECT_EQ(AdHandler::rAdStatus, Status::Loaded);
}

TEST_F(RewardedTest, RewardedInterstitialStandsInWhenNoVideoCanShow) {
    // The video request is left unanswered, so the show call passes over it and reaches this
    // format. Readiness comes from a separate loaded mark and not from the status, which stays at
    // Loading.
    ASSERT_TRUE(w.primary().FillLoad("rinter"));
    w.Frame();
    ASSERT_TRUE(m->IsRewardedInterstitialAdReady());
    EXPECT_EQ(AdHandler::riAdStatus, Status::Loading) << "no handler sets it to Loaded";

    Show();
    EXPECT_EQ(w.primary().showCalls("rinter"), 1);
    w.primary().FailedToShow("rinter", AdErrorCode::AnotherAdShowing);
    w.Frame();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(AdHandler::riAdStatus, Status::NotLoaded);
    EXPECT_TRUE(m->IsRewardedInterstitialAdReady()) << "a failed show keeps it marked loaded";

    // The script goes on with the same ad after its failed show. Opening it runs no action, unlike
    // the rewarded video, so the single success comes from the reward.
    w.primary().Opened("rinter");
    w.primary().Reward("rinter", {"coins", 1});
    w.Frame();
    EXPECT_EQ(successes, 1) << "once, at the reward";
    // Closing is what clears the loaded mark and asks for the next ad, which brings the count to
    // 2.
    w.primary().Closed("rinter");
    w.Frame();
    EXPECT_FALSE(m->rewardedInterstitialHighECPMLoaded);
    EXPECT_EQ(w.primary().loadCalls("rinter"), 2);
    EXPECT_EQ(Only(w.Events(), {"riAd_Displayed", "riAd_Closed"}),
              (Names{"Admob_riAd_Displayed_H_Ecpm", "Admob_riAd_Closed_H_Ecpm"}));
}

// --- banners and the medium rectangle ---------------------------------------------------------

TEST_F(AdsManagerTest, FirstBannerFallsToItsLowTierAndShowsThere) {
    StartAndScheduleLoads();
    // This is the answer to the first request, so the stored fallback entry is still there and the
    // low tier is requested in the same frame.
    ASSERT_TRUE(w.primary().FailLoad("b1m", AdErrorCode::NoFill));
    w.Frame();
    EXPECT_EQ(AdHandler::smallBannerStatus, Status::NoInventory);
    EXPECT_TRUE(AdsManager::FirstBanner_Low_Ecpm);
    EXPECT_EQ(w.primary().loadCalls("b1l"), 1) << "the low tier is asked for at once";
    EXPECT_TRUE(w.tw.log().Contains("Banner view failed to load an ad with error : ", LogLevel::Error));

    ASSERT_TRUE(w.primary().FillLoad("b1l"));
    w.Frame();
    EXPECT_TRUE(m->IsSmallFirstBannerReady());
    // The tier flag decides which view is shown, here the low one. Its position comes from
    // banner1, which AddManager sets to Bottom.
    m->ShowBanner();
    ASSERT_TRUE(w.primary().Banner("b1l"));
    EXPECT_TRUE(w.primary().Banner("b1l")->visible);
    EXPECT_EQ(w.primary().Banner("b1l")->position, AdPosition::Bottom);
    EXPECT_EQ(w.tw->settings().GetInt(AdsManager::kShowBanner1), AdsManager::kMarkShown);
    // Hiding changes the stored mark along with the view; the app-open ad reads these marks to
    // decide which banners to bring back.
    m->HideBothBanners();
    EXPECT_FALSE(w.primary().Banner("b1l")->visible);
    EXPECT_EQ(w.tw->settings().GetInt(AdsManager::kShowBanner1), AdsManager::kMarkHidden);
}

TEST_F(AdsManagerTest, LoadedBannerThatLaterFailsMovesToLowButRequestsNothing) {
    StartAndScheduleLoads();
    ASSERT_TRUE(w.primary().FillLoad("b1m"));
    w.Frame();
    // A successful load empties the fallback list. A later failure then still flips the tier flag,
    // but has no entry left that would request the low unit.
    EXPECT_EQ(AdsManager::First_Small_Banner_Low_Ecpm.size(), 0u);
    m->SmallBanner_L_Medium_Ecpm->LoadAd({});  // a later request of the same view, which fails
    ASSERT_TRUE(w.primary().FailLoad("b1m", AdErrorCode::NetworkError));
    w.Frame();
    EXPECT_TRUE(AdsManager::FirstBanner_Low_Ecpm);
    EXPECT_EQ(w.primary().loadCalls("b1l"), 0);
    // The flag now points at a low view that was never created, so the call shows nothing, and the
    // medium view must not appear in its place.
    m->Show_SmallBanner1();
    EXPECT_FALSE(w.primary().Banner("b1m")->visible) << "no low view to show";
}

TEST_F(AdsManagerTest, HidingBannersThatWereNeverCreatedChangesNothing) {
    w.StartOnline();
    w.tw->settings().SetInt(AdsManager::kShowBanner1, AdsManager::kMarkShown);
    // The scheduled loads have not run, so no banner view exists. The mark must stay at shown,
    // because it changes together with a real view and not on the bare call.
    m->Hide_SmallBanner1Event();
    EXPECT_EQ(w.tw->settings().GetInt(AdsManager::kShowBanner1), AdsManager::kMarkShown);
}

TEST_F(AdsManagerTest, MediumRectangleBeforeItExistsOnlySendsItsShowCall) {
    w.StartOnline();
    w.tw->settings().SetInt(AdsManager::kShowBanner1, 7);
    // The rectangle is created by its scheduled load, which has not run yet. The event goes out
    // before the view is checked, while the mark stays at 0 because nothing was shown.
    VexaAdHandler::showMREC(w.tw.world());
    EXPECT_EQ(w.CountEvent("Admob_MB_ShowCall_M_Ecpm"), 1);
    EXPECT_EQ(w.tw->settings().GetInt(AdsManager::kShowMediumBanner), 0);
}

TEST_F(AdsManagerTest, MediumRectangleAnchorsAndItsLowTier) {
    StartAndScheduleLoads();
    ASSERT_TRUE(w.primary().FillLoad("mrec_m"));
    w.Frame();
    EXPECT_TRUE(m->IsMediumBannerReady());
    EXPECT_EQ(w.CountEvent("Admob_MB_Loaded_M_Ecpm"), 1);

    // This façade call places the view at the bottom left but stores "Center" as its anchor, and
    // the stored name is what a later restore uses. ShowMediumBanner below stores the anchor it is
    // given, so there the two agree.
    VexaAdHandler::showMREC(w.tw.world());
    auto banner = w.primary().Banner("mrec_m");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->visible);
    EXPECT_EQ(banner->position, AdPosition::BottomLeft);
    EXPECT_EQ(banner->size, AdSize::MediumRectangle());
    EXPECT_EQ(w.tw->settings().GetString(AdsManager::kAdPosition), "Center") << "recorded at the centre";
    m->ShowMediumBanner(AdPosition::TopLeft);
    EXPECT_EQ(w.primary().Banner("mrec_m")->position, AdPosition::TopLeft);
    EXPECT_EQ(w.tw->settings().GetString(AdsManager::kAdPosition), "TopLeft");
    VexaAdHandler::hideMREC(w.tw.world());
    EXPECT_FALSE(w.primary().Banner("mrec_m")->visible);
    EXPECT_EQ(w.tw->settings().GetInt(AdsManager::kShowMediumBanner), AdsManager::kMarkHidden);

    m->MediumBannerMediumEcpm->LoadAd({});  // a later request of the same view, which fails
    ASSERT_TRUE(w.primary().FailLoad("mrec_m", AdErrorCode::NoFill));
    w.Frame();
    // Loading had already emptied the fallback list, so the failure moves the tier flag and resets
    // the status without a request.
    EXPECT_EQ(AdHandler::mediumBannerStatus, Status::NotLoaded);
    EXPECT_EQ(w.CountEvent("Admob_MB_NoInventory_M_Ecpm"), 1);
    EXPECT_EQ(w.primary().loadCalls("mrec_l"), 0) << "its fallback entry went when it loaded";
    EXPECT_TRUE(AdsManager::MediumBanner_Low_Ecpm);
    // The NotLoaded status lets this request through, and the tier flag sends it to the low unit
    // with the matching L event.
    m->LoadMediumBanner();
    EXPECT_EQ(w.primary().loadCalls("mrec_l"), 1);
    EXPECT_EQ(w.CountEvent("Admob_MB_LoadRequest_L_Ecpm"), 1);
}

}  // namespace
}  // namespace ws
