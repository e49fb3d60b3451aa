// The ad objects as the splash scene places them, and the consent form's buttons.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/ads/consent_form_view.h"
#include "game/ads/gdpr_manager.h"
#include "game/ads/loading_screen.h"
#include "platform/engine/game_object.h"
#include "platform/render/ui/button.h"
#include "tests/game/ads/ads_test_support.h"

namespace ws {
namespace {

using test::AdsWorld;

TEST(AdsSceneTest, SplashPlacesTheAdObjectsWhereTheyOutliveSceneLoads) {
    // The EEA geography makes the simulated service require consent, so the form has to appear
    // during the splash scene.
    AdsWorld w(R"({"scripted": true, "consent": {"geography": "EEA"}})");
    // LoadGameScene returns an error text, and an empty one means that the scene loaded.
    ASSERT_EQ(w.tw.LoadGameScene("Splash"), "");
    AdsManager* manager = AdsManager::instance(w.tw.world());
    ASSERT_NE(manager, nullptr);
    AppOpenAdManager* appOpen = AppOpenAdManager::Instance.get();
    ASSERT_NE(appOpen, nullptr);
    // Checks the links between the objects: the app-open manager must point at this manager, as
    // the overlay must below, or hiding it could not show an ad.
    EXPECT_EQ(appOpen->handler.get(), manager);
    ASSERT_TRUE(manager->Loading);
    EXPECT_FALSE(manager->Loading->activeSelf()) << "the overlay starts hidden: hiding it shows the ad";
    auto* overlay = manager->Loading->GetComponent<ads::LoadingScreen>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->aDs.get(), manager);
    EXPECT_FALSE(manager->ADMOB_ID.IntersitialID.empty());

    w.tw.Step(2);  // the consent form is up by now
    GameObject* consent = w.tw->Find("Consent");
    ASSERT_NE(consent, nullptr);
    auto* view = consent->GetComponent<ConsentFormView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->showing());

    ASSERT_EQ(w.tw.LoadGameScene("0.MainMenu"), "");
    // The frame lets the scene change settle. Comparing the pointers with those taken in the
    // splash scene proves that the same objects survived and were not replaced by new ones.
    w.Frame();
    EXPECT_EQ(AdsManager::instance(w.tw.world()), manager);
    EXPECT_EQ(AppOpenAdManager::Instance.get(), appOpen);
    EXPECT_EQ(w.tw->Find("Consent"), consent) << "an unanswered form stays over the menu";
    EXPECT_TRUE(view->showing());
}

TEST(ConsentFormViewTest, ButtonsAnswerTheFormAndTheStatusIsKeptByName) {
    struct Case {
        // A member pointer lets one body run for both buttons; they differ in the stored choice
        // and not in the stored status.
        void (ConsentFormView::*press)();
        const char* choice;
    };
    for (const Case& c : {Case{&ConsentFormView::Accept, "Accepted"}, Case{&ConsentFormView::Decline, "Declined"}}) {
        SCOPED_TRACE(c.choice);
        AdsWorld w(R"({"scripted": true, "consent": {"geography": "EEA"}})");
        GameObject& root = w.tw->CreateObject("Consent");
        // Panel and root both start inactive, so the view has its panel before it is created.
        // Activating the root then starts the consent sequence, and the view raises the panel when
        // the form arrives.
        GameObject& panel = w.tw->CreateObject("Form", &root.transform());
        panel.SetActive(false);
        root.SetActive(false);
        auto& view = root.AddComponent<ConsentFormView>();
        view.panel = &panel;
        root.AddComponent<GDPRManager>();
        root.SetActive(true);
        w.tw.Step(2);
        ASSERT_TRUE(view.showing());
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_EQ(w.tw->settings().GetString(SimulatedConsentService::kStatusKey), "Required");

        (view.*c.press)();
        // The press closes the panel at once, without a frame. The status changes to "Obtained"
        // for a refusal too, since it records that the question was answered; the answer itself is
        // kept under the other key.
        EXPECT_FALSE(panel.activeSelf());
        w.tw.Step(2);
        EXPECT_FALSE(view.showing()) << "consent is no longer required";
        EXPECT_EQ(w.tw->settings().GetString(SimulatedConsentService::kStatusKey), "Obtained");
        EXPECT_EQ(w.tw->settings().GetString(SimulatedConsentService::kChoiceKey), c.choice);
        EXPECT_TRUE(w.tw.log().Contains("Consent Form Already Submitted"));
    }
}

}  // namespace
}  // namespace ws
