// Every screen of the game at every window shape, with ads on: the interface lays itself out in
// what the ads leave, and what must be read stays clear of them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/ads/consent_form_view.h"
#include "game/state/game_manager.h"
#include "platform/engine/camera.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/safe_area.h"
#include "platform/engine/services.h"
#include "platform/render/ui/ui_system.h"
#include "platform/services/ads/ad_overlay.h"
#include "platform/services/ads/simulated_ads.h"
#include "platform/services/analytics/analytics.h"
#include "platform/services/analytics/recording_analytics.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

struct Shape {
    const char* name;
    ScreenSize screen;
};
const Shape kShapes[] = {{"Tablet4by3", {1024, 768}}, {"Wide16by9", {1280, 720}}, {"Phone21by9", {1680, 720}},
                         {"Portrait", {720, 1280}}};

GameObject* FindBelow(GameObject& object, const std::string& name) {
    if (object.name() == name) return &object;
    for (Transform* child : object.transform().children())
        if (GameObject* found = FindBelow(child->gameObject(), name)) return found;
    return nullptr;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class ScreensTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        ProvideAnalytics(tw.world(), std::make_shared<RecordingAnalytics>());
        Camera::SetScreen(tw.world(), GetParam().screen);
        std::string error;
        auto config = ParseAdsConfig(R"({"primary": {"formats": {"banner": {"loadLatency": 0.1, "fillRate": 1},
            "mediumRectangle": {"loadLatency": 0.1, "fillRate": 1}}}})", "test", &error);
        ASSERT_TRUE(config) << error;
        ads = InstallSimulatedAds(tw.world(), *config);
        AdOverlay::Install(tw.world());
    }
    // An ad view of the primary network, loaded and on screen.
    void ShowAd(AdSize size, AdPosition where) {
        views.push_back(ads.primary->CreateBannerView("view", size, where));
        views.back()->LoadAd({});
        tw.Step(0.2);
    }
    // Where an element lies, in screen pixels (y up); `within` names an element to look inside.
    Rect RectOf(const std::string& name, const std::string& within = "") {
        Rect r{};
        for (GameObject* root : tw->RootObjects()) {
            GameObject* scope = within.empty() ? root : FindBelow(*root, within);
            if (GameObject* o = scope ? FindBelow(*scope, name) : nullptr) {
                EXPECT_TRUE(ui::UiSystem::Find(tw.world())->ScreenRectOf(*o, r)) << name;
                return r;
            }
        }
        ADD_FAILURE() << name << " is not in " << tw->scenes().activeSceneName();
        return r;
    }
    // What the ads take, in the same pixels.
    std::vector<Rect> AdRects() {
        std::vector<Rect> covered;
        const ScreenSize s = GetParam().screen;
        for (const auto& b : ads.primary->VisibleBanners()) {
            const Rect r = AdOverlay::BannerRect({s.width, s.height}, b.size, b.position);
            covered.push_back({r.x, static_cast<float>(s.height) - r.y - r.height, r.width, r.height});
        }
        return covered;
    }
    void ExpectClearOfTheAds(const std::string& name, const std::string& within = "") {
        const Rect r = RectOf(name, within);
        for (const Rect& ad : AdRects()) EXPECT_FALSE(Overlap(r, ad)) << name << " lies under an ad";
        // And inside the view: a letterboxed screen keeps its interface with the scene.
        CameraView view = Camera::MainView(tw.world());
        const Rect port = view.viewport();
        EXPECT_GE(r.x, port.x - 0.5f) << name;
        EXPECT_LE(r.x + r.width, port.x + port.width + 0.5f) << name;
        EXPECT_GE(r.y, port.y - 0.5f) << name;
        EXPECT_LE(r.y + r.height, port.y + port.height + 0.5f) << name;
    }

    test::TestWorld tw;
    SimulatedAds ads;
    std::vector<std::shared_ptr<BannerView>> views;
};

TEST_P(ScreensTest, TitlesAndPanelsStayClearOfTheTopBanner) {
    ShowAd(AdSize::Banner(), AdPosition::Top);
    ASSERT_EQ(tw.LoadGameScene("1_DishSelect"), "");
    tw.Frames(2);
    ExpectClearOfTheAds("Heading");
    for (const char* dish : {"Chow Mein", "Dry Chili Chicken", "Dumplings", "Tomato Soup"}) ExpectClearOfTheAds(dish);
    const Rect heading = RectOf("Heading"), card = RectOf("Chow Mein");
    EXPECT_LE(card.y + card.height, heading.y + 1) << "the cards sit under the heading";
    GameManager::Instance().sceneNumber2 = 3;  // chow mein's picture on show
    ASSERT_EQ(tw.LoadGameScene("9_FinalScene"), "");
    tw.Frames(2);
    ExpectClearOfTheAds("Ribbon");
    ExpectClearOfTheAds("Next");
    // The dish's name stands above the button, whatever the shape.
    const Rect next = RectOf("Next");
    GameObject* picture = tw->Find("Chow Mein");
    ASSERT_NE(picture, nullptr);
    const CameraView view = Camera::MainView(tw.world());
    const GameObject& name = picture->transform().children()[0]->gameObject();
    const float halfLine = 0.5f * 0.72f * view.viewport().height / (2 * view.halfHeight());  // the label's size
    EXPECT_GE(view.WorldToScreen(name.transform().position()).y - halfLine, next.y + next.height);
    ASSERT_EQ(tw.LoadGameScene("0.MainMenu"), "");
    tw.Frames(2);
    ExpectClearOfTheAds("Play");
    ExpectClearOfTheAds("Rate");
    FindBelow(*tw->Find("Canvas"), "Privacy panel")->SetActive(true);
    ExpectClearOfTheAds("Panel", "Privacy panel");
}

TEST_P(ScreensTest, TheLoadingBarAndItsCaptionStayClearOfTheMediumRectangle) {
    ShowAd(AdSize::MediumRectangle(), AdPosition::BottomLeft);
    ASSERT_EQ(tw.LoadGameScene("10_Loading"), "");
    tw.Frames(2);
    for (const char* part : {"Bar", "Caption", "Hero", "Sign holder"}) ExpectClearOfTheAds(part);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreensTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                             return std::string(shape.param.name);
                         });

// --- consent first ---

class Online : public ReachabilityService {
public:
    Reachability Current() override { return Reachability::ViaLocalNetwork; }
};

// With the player in the EEA the consent form comes up on the splash, and while it is open no ad
// is shown and nothing of an ad is drawn over it or takes its taps; once answered, the privacy
// panel offers the form again, and the new answer is kept.
TEST(ConsentFirst, NoAdCoversTheOpenFormAndThePrivacyPanelAsksAgain) {
    test::TestWorld tw;
    ProvideAnalytics(tw.world(), std::make_shared<RecordingAnalytics>());
    tw->Provide<ReachabilityService>(std::make_shared<Online>());
    const ScreenSize screen{1280, 720};
    Camera::SetScreen(tw.world(), screen);
    std::string error;
    auto config = ParseAdsConfig(R"({"primary": {"initDelay": 0.2, "formats": {
        "banner": {"loadLatency": 0.1, "fillRate": 1}, "appOpen": {"loadLatency": 0.1, "fillRate": 1}}},
        "consent": {"geography": "EEA", "updateLatency": 0.1, "formLoadLatency": 0.1}})", "test", &error);
    ASSERT_TRUE(config) << error;
    SimulatedAds ads = InstallSimulatedAds(tw.world(), *config);
    AdOverlay::Install(tw.world());
    ASSERT_EQ(tw.LoadGameScene("Splash"), "");
    InputSource& input = InputState::Install(tw.world()).source();
    auto shown = [&](const char* name) {
        GameObject* o = tw->Find(name);
        return o && o->activeInHierarchy();
    };
    auto tap = [&](const char* name) {
        GameObject* o = tw->Find(name);
        ASSERT_NE(o, nullptr) << name;
        Rect r;
        ASSERT_TRUE(ui::UiSystem::Find(tw.world())->ScreenRectOf(*o, r)) << name;
        const Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
        input.Push(RawInput::Mouse(RawInput::Kind::Down, at));
        tw.Frames(1);
        input.Push(RawInput::Mouse(RawInput::Kind::Up, at));
        tw.Frames(2);
    };

    tw.Step(1);
    ASSERT_TRUE(shown("Consent form"));
    const Rect whole{0, 0, 1280, 720};
    // The splash asks for the app-open ad at 4 s and the menu its banner a second after it opens:
    // neither may cover the form.
    bool adOnScreen = false, adTookRoom = false;
    for (int i = 0; i < 60 * 9; ++i) {
        tw.Frames(1);
        adOnScreen |= ads.screen->current() != nullptr || InputState::Of(tw.world()).screenCaptured();
        adTookRoom |= SafeArea::Of(tw.world()).Compute(screen) != whole;
    }
    EXPECT_EQ(tw->scenes().activeSceneName(), "0.MainMenu") << "the game goes on under the form";
    EXPECT_FALSE(ads.primary->VisibleBanners().empty()) << "the menu did ask for its banner";
    EXPECT_TRUE(tw.log().Contains("App open ad failed to open full screen content"))
        << "the app-open ad was ready and asked for, and could not take the screen";
    EXPECT_FALSE(adOnScreen);
    EXPECT_FALSE(adTookRoom);
    EXPECT_TRUE(shown("Consent form"));

    tap("Accept");
    EXPECT_FALSE(shown("Consent form"));
    EXPECT_EQ(tw->settings().GetString(SimulatedConsentService::kStatusKey), "Obtained");
    tw.Step(0.5);
    EXPECT_NE(SafeArea::Of(tw.world()).Compute(screen), whole) << "the banner is drawn now, and takes its room";

    tap("Privacy");
    ASSERT_TRUE(shown("Ad choices")) << "the answered form can be changed";
    tap("Ad choices");
    tw.Step(0.5);
    ASSERT_TRUE(shown("Consent form"));
    EXPECT_EQ(SafeArea::Of(tw.world()).Compute(screen), whole) << "the banner steps aside again";
    tap("Decline");
    EXPECT_FALSE(shown("Consent form"));
    EXPECT_EQ(tw->settings().GetString(SimulatedConsentService::kChoiceKey), "Declined");
    tw.Step(1);
    EXPECT_FALSE(shown("Consent form")) << "answered: not asked again";
}

}  // namespace
}  // namespace ws
