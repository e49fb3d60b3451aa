// The app-open ad (resume rule, expiry on the local clock, banner hide and restore through the
// display marks), the interstitial pacing helpers, and the consent sequence.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/ads/gdpr_manager.h"
#include "game/ads/load_interstitial.h"
#include "game/ads/loading_screen.h"
#include "game/ads/vexa_ad_handler.h"
#include "tests/game/ads/ads_test_support.h"

namespace ws {
namespace {

using test::AdsWorld;
using Clock = AppOpenAdManager::LocalClock;

// --- app-open ----------------------------------------------------------------------------------

class AppOpenTest : public ::testing::Test {
protected:
    // The clock is replaced before the app-open object is created, so every time it reads comes
    // from the member now and tests can move it by hand. The unit and handler are set while the
    // object is inactive. The fixture ends with one app-open ad loaded and every other request
    // still unanswered.
    AppOpenTest() {
        AppOpenAdManager::localNow = [this] { return now; };
        m = &w.AddManager(/*doubleBanner=*/true);
        GameObject& object = w.tw->CreateObject("AppOpen");
        object.SetActive(false);
        appOpen = &object.AddComponent<AppOpenAdManager>();
        appOpen->_adUnitId = "open";
        appOpen->handler = m;
        object.SetActive(true);
        w.StartOnline();
        w.tw.Step(AdsManager::kRemainingAdsDelay + 0.1);
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_EQ(w.primary().loadCalls("open"), 1) << "asked for once the network is up";
        EXPECT_TRUE(w.primary().FillLoad("open"));
        w.Frame();
    }
    // The return from the pause is what may show an ad. Each call stands for one trip to the
    // background and back.
    void Resume() {
        w.tw->SetAppPaused(true);
        w.tw->SetAppPaused(false);
    }
    int Mark(const char* key) { return w.tw->settings().GetInt(key); }
    // Also false when the unit has no view at all.
    bool Visible(const char* unit) {
        auto banner = w.primary().Banner(unit);
        return banner && banner->visible;
    }

    AdsWorld w;
    // Starts well away from the clock's zero point, so a load time is never mistaken for an unset
    // one.
    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1000);
    AdsManager* m = nullptr;
    AppOpenAdManager* appOpen = nullptr;
};

TEST_F(AppOpenTest, ResumeAfterOurOwnFullScreenAdShowsNothingTheNextOneDoes) {
    ASSERT_TRUE(appOpen->IsAdAvailable());
    ASSERT_TRUE(w.primary().FillLoad("inter"));
    w.Frame();
    // Showing any full-screen ad sets AdShowing, since the ad itself sends the app through a
    // pause. The first resume uses the flag up without showing anything, and the second one finds
    // it cleared and shows.
    m->ShowInterstitialAd();
    EXPECT_TRUE(appOpen->AdShowing);
    Resume();
    EXPECT_EQ(w.primary().showCalls("open"), 0);
    EXPECT_FALSE(appOpen->AdShowing);
    Resume();
    EXPECT_EQ(w.primary().showCalls("open"), 1);
}

TEST_F(AppOpenTest, TheResumeItsOwnCloseBringsShowsNoSecondAppOpenAd) {
    appOpen->ShowAppOpenAd();
    EXPECT_TRUE(appOpen->AdShowing);
    w.primary().Closed("open");
    w.Frame();
    ASSERT_TRUE(w.primary().FillLoad("open"));  // the reload after the close
    w.Frame();
    // An ad must be ready at this point. Otherwise the resume would show nothing for lack of an
    // ad, and the test would not prove that the flag held it back.
    ASSERT_TRUE(appOpen->IsAdAvailable());
    Resume();  // the app comes back from under its own ad
    EXPECT_EQ(w.primary().showCalls("open"), 1);
    Resume();  // a real return from the background
    EXPECT_EQ(w.primary().showCalls("open"), 2);
}

TEST_F(AppOpenTest, RewardedAdAlsoSuppressesTheNextResume) {
    ASSERT_TRUE(w.primary().FillLoad("video"));
    w.Frame();
    // The fixture has already loaded an app-open ad, so a count of 0 after the resume comes from
    // the flag that the rewarded show sets.
    m->ShowMyRewardedVideo([] {}, [] {});
    Resume();
    EXPECT_EQ(w.primary().showCalls("open"), 0);
}

TEST_F(AppOpenTest, AfterFourHoursResumeShowsNothingButTheFacadeStillShows) {
    // Checks the edge of the lifetime: at 3:59:59 after loading the ad is available, and at
    // exactly 4:00:00 it is not. The façade call below skips this age check and shows the ad that
    // is still held.
    now += AppOpenAdManager::kLifetime - std::chrono::seconds(1);
    EXPECT_TRUE(appOpen->IsAdAvailable());
    now += std::chrono::seconds(1);
    EXPECT_FALSE(appOpen->IsAdAvailable());
    Resume();
    EXPECT_EQ(w.primary().showCalls("open"), 0);
    VexaAdHandler::ShowOpenAd(w.tw.world());
    EXPECT_EQ(w.primary().showCalls("open"), 1);
}

TEST_F(AppOpenTest, ShownBannersHideForTheAdAndComeBackHiddenOnesStayHidden) {
    for (const char* unit : {"b1m", "b2m", "mrec_m"}) ASSERT_TRUE(w.primary().FillLoad(unit)) << unit;
    w.Frame();
    m->ShowBanner();
    m->HideBanner2();                                // hidden by the game: mark 1
    VexaAdHandler::showMREC(w.tw.world());           // bottom left, recorded "Center"; hides banner 1
    // Showing the rectangle has just hidden the first banner, so it is shown again to have two
    // visible views with mark 5 and one hidden with mark 1.
    m->Show_SmallBanner1();
    ASSERT_EQ(Mark(AdsManager::kShowBanner1), 5);
    ASSERT_EQ(Mark(AdsManager::kShowBanner2), 1);
    ASSERT_EQ(Mark(AdsManager::kShowMediumBanner), 5);

    appOpen->ShowAppOpenAd();
    EXPECT_EQ(w.primary().showCalls("open"), 1);
    // Mark 3 means hidden for the app-open ad. Views at 5 go to 3 and return to 5 at the close,
    // while the second banner keeps its 1 and so is not brought back.
    EXPECT_EQ(Mark(AdsManager::kShowBanner1), 3);
    EXPECT_EQ(Mark(AdsManager::kShowBanner2), 1);
    EXPECT_EQ(Mark(AdsManager::kShowMediumBanner), 3);
    EXPECT_FALSE(Visible("b1m") || Visible("b2m") || Visible("mrec_m"));

    w.primary().Closed("open");
    w.Frame();
    EXPECT_EQ(Mark(AdsManager::kShowBanner1), 5);
    EXPECT_EQ(Mark(AdsManager::kShowBanner2), 1);
    EXPECT_EQ(Mark(AdsManager::kShowMediumBanner), 5);
    EXPECT_TRUE(Visible("b1m"));
    EXPECT_FALSE(Visible("b2m"));
    ASSERT_TRUE(Visible("mrec_m"));
    // The rectangle stood at the bottom left, but the restore goes by the stored name "Center", so
    // it returns in another place.
    EXPECT_EQ(w.primary().Banner("mrec_m")->position, AdPosition::Center) << "back at the recorded anchor";
    EXPECT_EQ(w.primary().loadCalls("open"), 2) << "a new ad is asked for at once";
    EXPECT_TRUE(w.tw.log().Contains("App open ad full screen content closed."));
}

TEST_F(AppOpenTest, AnUnknownAnchorNameLeavesTheRectangleHiddenButMarksItShown) {
    ASSERT_TRUE(w.primary().FillLoad("mrec_m"));
    w.Frame();
    m->ShowMediumBanner(AdPosition::TopRight);
    appOpen->ShowAppOpenAd();
    // The name is changed while the rectangle is hidden. The restore finds no anchor to match and
    // shows nothing, yet it still moves the mark from 3 to 5.
    w.tw->settings().SetString(AdsManager::kAdPosition, "Middle");
    w.primary().Closed("open");
    w.Frame();
    EXPECT_FALSE(Visible("mrec_m"));
    EXPECT_EQ(Mark(AdsManager::kShowMediumBanner), 5);
}

TEST_F(AppOpenTest, NotReadyChangesNothingAndAFailedShowReloads) {
    // The failed show drops the ad and requests a new one, which stays unanswered.
    appOpen->ShowAppOpenAd();
    w.primary().FailedToShow("open", AdErrorCode::AppNotInForeground);
    w.Frame();
    EXPECT_EQ(w.primary().loadCalls("open"), 2);
    w.tw->settings().SetInt(AdsManager::kShowBanner1, 5);
    // The check for a held ad must come before the banners are touched. If it came after, the mark
    // would go to 3 with no close to bring it back to 5.
    appOpen->ShowAppOpenAd();  // nothing held now: the last one is gone, the new one not answered
    EXPECT_TRUE(w.tw.log().Contains("App open ad is not ready yet.", LogLevel::Error));
    EXPECT_EQ(Mark(AdsManager::kShowBanner1), 5);
}

// --- pacing helpers ----------------------------------------------------------------------------

TEST(PacingTest, OverlayHidesAfterHalfARealSecondEvenWithTheGameStopped) {
    AdsWorld w;
    GameObject& overlay = w.tw->CreateObject("WaitOverlay");
    overlay.SetActive(false);
    auto& screen = overlay.AddComponent<ads::LoadingScreen>();
    AdsManager& m = w.AddManager(false, &overlay);
    screen.aDs = &m;
    w.StartOnline();
    w.tw.Step(AdsManager::kRemainingAdsDelay + 0.1);
    ASSERT_TRUE(w.primary().FillLoad("inter"));
    w.Frame();
    // Stops game time, so the overlay can end its wait on real time alone.
    w.tw->time().timeScale = 0;

    m.showWaitInterstitial();
    // 0.4 s lies before the half second, and the next step reaches 0.55 s, just past it.
    w.tw.Step(0.4);
    EXPECT_TRUE(overlay.activeSelf());
    EXPECT_EQ(w.primary().showCalls("inter"), 0);
    w.tw.Step(0.15);
    EXPECT_FALSE(overlay.activeSelf());
    EXPECT_EQ(w.primary().showCalls("inter"), 1) << "its hiding shows the ad, once";
}

TEST(PacingTest, OverlayHiddenEarlyShowsAtThatMomentAndEndsItsWait) {
    AdsWorld w;
    GameObject& overlay = w.tw->CreateObject("WaitOverlay");
    overlay.SetActive(false);
    auto& screen = overlay.AddComponent<ads::LoadingScreen>();
    AdsManager& m = w.AddManager(false, &overlay);
    screen.aDs = &m;
    w.StartOnline();
    w.tw.Step(AdsManager::kRemainingAdsDelay + 0.1);
    ASSERT_TRUE(w.primary().FillLoad("inter"));
    w.Frame();
    m.showWaitInterstitial();
    w.tw.Step(0.2);
    overlay.SetActive(false);
    EXPECT_EQ(w.primary().showCalls("inter"), 1);
    // Runs well past the moment the wait would have ended. A wait left running could show the ad a
    // second time, so the count must stay at 1.
    w.tw.Step(1);
    EXPECT_EQ(w.primary().showCalls("inter"), 1);
    EXPECT_FALSE(overlay.activeSelf());
}

TEST(PacingTest, LoadInterstitialCountsGameTimeWhileTheTriggerIsSet) {
    AdsWorld w;
    AdsManager& m = w.AddManager();
    w.StartOnline();
    w.tw.Step(AdsManager::kRemainingAdsDelay + 0.1);
    ASSERT_EQ(w.primary().loadCalls("inter"), 1);
    auto& helper = w.tw->CreateObject("Pacing").AddComponent<LoadInterstitial>();
    Settings& settings = w.tw->settings();

    // While a load is out, the request it makes does nothing.
    settings.SetInt(LoadInterstitial::kTrigger, 5);
    // The helper fires in this step and clears its trigger, but the scheduled request is still out
    // and the Loading status turns the new one away. The count therefore stays at 1.
    w.tw.Step(3.4);
    EXPECT_TRUE(helper.intLoaded);
    EXPECT_EQ(settings.GetInt(LoadInterstitial::kTrigger), 0);
    EXPECT_EQ(w.primary().loadCalls("inter"), 1);

    // Frees the status, so the next time the helper fires its request really reaches the network.
    ASSERT_TRUE(w.primary().FailLoad("inter", AdErrorCode::NoFill));
    w.Frame();
    // Time scale 0: nothing counts.
    w.tw->time().timeScale = 0;
    settings.SetInt(LoadInterstitial::kTrigger, 5);
    w.tw.Step(5);
    EXPECT_EQ(w.primary().loadCalls("inter"), 1);
    EXPECT_EQ(helper.count, 0);
    // 2 s, cleared, set again: fires after a further 1.3 s.
    w.tw->time().timeScale = 1;
    // Clearing the trigger pauses the count without resetting it. The 2 s are kept, the second
    // with the trigger at 0 adds nothing, and a further 1.2 s makes 3.2 s, still too little. The
    // last 0.15 s brings it to 3.35 s and the load goes out.
    w.tw.Step(2);
    settings.SetInt(LoadInterstitial::kTrigger, 0);
    w.tw.Step(1);
    settings.SetInt(LoadInterstitial::kTrigger, 5);
    w.tw.Step(1.2);
    EXPECT_EQ(w.primary().loadCalls("inter"), 1);
    w.tw.Step(0.15);
    EXPECT_EQ(w.primary().loadCalls("inter"), 2);
    EXPECT_EQ(helper.count, 0);
    (void)m;
}

// --- consent -----------------------------------------------------------------------------------

// Answers each form the service shows with the next scripted choice.
class ScriptedPlayer : public ConsentFormPresenter {
public:
    // Used in order, one for each form shown.
    std::vector<ConsentChoice> choices;
    int shown = 0;
    // The counter goes up first, so form number n takes choice n - 1. A form beyond the end of the
    // list is counted but left unanswered.
    void Present(const std::shared_ptr<ShownConsentForm>& form) override {
        ++shown;
        if (static_cast<size_t>(shown) <= choices.size()) form->Answer(choices[static_cast<size_t>(shown) - 1]);
    }
};

TEST(ConsentTest, SequenceOutcomes) {
    struct Case {
        const char* name;
        const char* geography;
        const char* storedStatus;  // by name, as the service keeps it
        std::vector<ConsentChoice> choices;
        int formsShown;
        int alreadySubmittedLines;
        int requiredLines;
        const char* finalStatus;
    };
    // A dismissed form leaves consent still required, so the sequence shows another: two
    // dismissals and an acceptance give 3 forms and 3 "Required" lines, but one "Already
    // Submitted" line. Outside the EEA neither line is logged.
    const Case cases[] = {
        {"outside the EEA", "NotEEA", "", {}, 0, 0, 0, "NotRequired"},
        {"accepted at once", "EEA", "", {ConsentChoice::Accept}, 1, 1, 1, "Obtained"},
        {"declined", "EEA", "", {ConsentChoice::Decline}, 1, 1, 1, "Obtained"},
        {"dismissed twice, then accepted", "EEA", "",
         {ConsentChoice::Dismiss, ConsentChoice::Dismiss, ConsentChoice::Accept}, 3, 1, 3, "Obtained"},
        {"already obtained", "EEA", "Obtained", {}, 0, 1, 0, "Obtained"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w(std::string(R"({"scripted": true, "consent": {"geography": ")") + c.geography + R"("}})");
        // Has to be stored before the GDPRManager exists, because the sequence reads the status
        // when it starts.
        if (*c.storedStatus) w.tw->settings().SetString(SimulatedConsentService::kStatusKey, c.storedStatus);
        ScriptedPlayer player;
        player.choices = c.choices;
        w.ads.consent->SetPresenter(&player);
        w.tw->CreateObject("Consent").AddComponent<GDPRManager>();
        w.tw.Step(10);
        EXPECT_EQ(player.shown, c.formsShown);
        int already = 0, required = 0;
        for (const LogLine& line : w.tw.log().lines) {
            // Each comparison adds 1 when the whole line matches, so longer messages containing
            // the same words are not counted.
            already += line.text == "Consent Form Already Submitted";
            required += line.text == "Consent Form Required";
        }
        EXPECT_EQ(already, c.alreadySubmittedLines);
        EXPECT_EQ(required, c.requiredLines);
        EXPECT_EQ(w.tw->settings().GetString(SimulatedConsentService::kStatusKey), c.finalStatus);
        ASSERT_TRUE(w.ads.consent->lastRequest());
        // The manager asks for the EEA debug geography in every case, even the "NotEEA" one. The
        // outcome there follows the geography in the service's config.
        EXPECT_EQ(w.ads.consent->lastRequest()->debugSettings.geography, DebugGeography::EEA);
        EXPECT_FALSE(w.ads.consent->lastRequest()->tagForUnderAgeOfConsent);
        // The player is destroyed before the world, as it was declared later, so the service must
        // let go of the pointer first.
        w.ads.consent->SetPresenter(nullptr);
    }
}

TEST(ConsentTest, AnOfflineUpdateIsLoggedAndEndsTheSequence) {
    AdsWorld w(R"({"scripted": true, "consent": {"geography": "EEA"}})");
    w.reachability->now = Reachability::NotReachable;
    ScriptedPlayer player;
    w.ads.consent->SetPresenter(&player);
    w.tw->CreateObject("Consent").AddComponent<GDPRManager>();
    w.tw.Step(5);
    // No form may be shown when the update fails, since the service has not learned whether
    // consent is needed.
    EXPECT_EQ(player.shown, 0);
    bool error = false;
    for (const LogLine& line : w.tw.log().lines) error |= line.level == LogLevel::Error;
    EXPECT_TRUE(error);
    w.ads.consent->SetPresenter(nullptr);
}

}  // namespace
}  // namespace ws
