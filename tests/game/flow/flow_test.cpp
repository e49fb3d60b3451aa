// The game flow on the real scenes: the splash's timing, the loading scene and the in-scene overlay
// with their ads, the scene-change buttons, the main menu's states, the final scene's dish cycle,
// the dish locks, and a play from the splash to the next dish with taps.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/flow/final_scene.h"
#include "game/flow/next_scene_calling.h"
#include "game/flow/open_link.h"
#include "game/flow/pause_panel.h"
#include "game/flow/rewarded_video.h"
#include "game/flow/store_listing.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/headless_audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/services.h"
#include "platform/render/animator.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/image.h"
#include "platform/render/ui/toast.h"
#include "platform/render/ui/ui_system.h"
#include "platform/services/analytics/recording_analytics.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// An ad manager that only notes what the flow asks of it, with the game time of each request.
class FakeAds : public AdsManager {
public:
    // Game time in seconds sits beside the method name, so a test can check both how often and
    // when the flow asked.
    struct Request {
        std::string what;
        double at;
    };
    std::vector<Request> requests;

    // Matches the whole name. Both ShowMediumBanner overloads are noted under one name, so their
    // calls add up here.
    int Count(const std::string& what) const {
        int n = 0;
        for (const Request& r : requests) n += r.what == what;
        return n;
    }
    // Requests are appended as they come, so the first match is the earliest. None means it was
    // never asked for; a test that dereferences the result relies on the request having been made.
    std::optional<double> FirstAt(const std::string& what) const {
        for (const Request& r : requests)
            if (r.what == what) return r.at;
        return std::nullopt;
    }

    // Every readiness query answers false and the load calls do nothing, so whatever is noted was
    // asked for without an ad being ready.
    bool IsInterstitialAdReady() override { return false; }
    void ShowInterstitialAd() override { Note("ShowInterstitialAd"); }
    void showWaitInterstitial() override { Note("showWaitInterstitial"); }
    void LoadInterstitialAd() override {}
    bool IsSmallFirstBannerReady() override { return false; }
    void Load_SmallBanner1() override {}
    void Show_SmallBanner1() override { Note("Show_SmallBanner1"); }
    void Hide_SmallBanner1Event() override { Note("Hide_SmallBanner1Event"); }
    bool IsSecondBannerReady() override { return false; }
    void Load_SmallBanner2() override {}
    void Show_SmallBanner2() override {}
    void Hide_SmallBanner2Event() override {}
    bool IsMediumBannerReady() override { return false; }
    void LoadMediumBanner() override {}
    void ShowMediumBanner(AdPosition) override { Note("ShowMediumBanner"); }
    void ShowMediumBanner() override { Note("ShowMediumBanner"); }
    void HideMediumBannerEvent() override { Note("HideMediumBannerEvent"); }
    bool IsRewardedAdReady() override { return false; }
    void LoadRewardedVideo() override {}
    // The delegate is dropped, so no reward is ever reported through this fake. Tests of rewards
    // call the lock component's own result methods instead.
    void ShowRewardedVideo(RewardUserDelegate) override {}
    void LoadRewardedInterstitial() override {}
    void ShowRewardedInterstitialAd(RewardUserDelegate) override {}
    bool IsRewardedInterstitialAdReady() override { return false; }

private:
    // Reads the same game clock as StepUntil, so times from both can be subtracted from each
    // other.
    void Note(const std::string& what) { requests.push_back({what, world().time().time}); }
};

// Notes the time and returns at once, with no sign that an ad opened or closed. A splash that
// waited for the ad would therefore never reach the menu.
class FakeAppOpen : public AppOpenAdManager {
public:
    std::vector<double> shownAt;
    void ShowAppOpenAd() override { shownAt.push_back(world().time().time); }
};

class FakeReachability : public ReachabilityService {
public:
    // Read afresh at each query, so a test can switch the network between two loads without
    // providing the service again.
    Reachability now = Reachability::ViaLocalNetwork;
    Reachability Current() override { return now; }
};

// Accepts web links only. A refused link is not added to `opened`, and the late-failure callback
// is ignored, so a failure shows solely in the returned false.
class FakeOpener : public UrlOpener {
public:
    std::vector<std::string> opened;
    using UrlOpener::Open;
    bool Open(std::string_view url, std::function<void()>) override {
        if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
        opened.emplace_back(url);
        return true;
    }
};

// Services are provided before any scene is loaded, so components find the fakes from their first
// frame. The fixture holds on to them, which lets a test read what was recorded or change the
// answers midway.
class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProvideAnalytics(tw.world(), analytics);
        tw->Provide<ReachabilityService>(reachability);
        tw->Provide<UrlOpener>(opener);
    }

    // An ad manager on an object of its own; the façade finds it and keeps it across loads.
    FakeAds& InstallAds() {
        // The component must be reachable through the static accessor, because the flow looks its
        // ad manager up there and not by object.
        FakeAds& ads = tw.Create("Ads").AddComponent<FakeAds>();
        EXPECT_EQ(AdsManager::instance(tw.world()), &ads);
        return ads;
    }

    // A failed ASSERT leaves only this helper. The calling test runs on with the failure recorded,
    // in whatever scene was active before.
    void Load(const std::string& scene) { ASSERT_EQ(tw.LoadGameScene(scene), "") << scene; }
    const std::string& Scene() { return tw->scenes().activeSceneName(); }

    // Runs frames until the scene changes to `scene`; the game seconds it took, or none within `limit`.
    std::optional<double> StepUntil(const std::string& scene, double limit = 12) {
        // Steps first and looks afterwards, so at least one frame runs even when `scene` is
        // already active, and the result is a whole number of frames. That is why callers compare
        // it with a tolerance of a few kFrame.
        const double start = tw->time().time;
        while (tw->time().time - start < limit) {
            tw.Frames(1);
            if (Scene() == scene) return tw->time().time - start;
        }
        return std::nullopt;
    }

    // Active or not, the first object of that name in hierarchy order.
    GameObject* FindAny(const std::string& name) {
        // Searches hidden objects too, unlike tw->Find, which the tests below use to show that a
        // switched-off object can no longer be found.
        for (GameObject* root : tw->RootObjects())
            if (GameObject* found = FindBelow(*root, name)) return found;
        return nullptr;
    }
    // Depth first with the parent before its children, so when both bear the same name the parent
    // wins.
    static GameObject* FindBelow(GameObject& object, const std::string& name) {
        if (object.name() == name) return &object;
        for (Transform* child : object.transform().children())
            if (GameObject* found = FindBelow(child->gameObject(), name)) return found;
        return nullptr;
    }
    // The name must exist in the loaded scene, since the result is a reference. To check that
    // something is absent or hidden use FindAny or tw->Find.
    GameObject& Object(const std::string& name) {
        GameObject* o = FindAny(name);
        EXPECT_NE(o, nullptr) << name << " in " << Scene();
        return *o;
    }
    // The object must carry a button itself; one on a child is not looked for.
    ui::Button& ButtonOf(const std::string& name) { return *Object(name).GetComponent<ui::Button>(); }
    // Calls the button directly, without the pointer, so a control lying over it makes no
    // difference. Tests that care about what covers a button send a tap instead.
    void Click(const std::string& name) { ButtonOf(name).Click(); }

    // The game-flow events, in order; the ad code's own events are left out.
    std::vector<std::string> EventNames() const {
        // Keeps names that start with "Level_" and the two exact names "level_start" and
        // "level_up". The comparison is case-sensitive, so the lower-case names need their own
        // tests.
        std::vector<std::string> flow;
        for (const std::string& name : analytics->names())
            if (name.rfind("Level_", 0) == 0 || name == "level_start" || name == "level_up") flow.push_back(name);
        return flow;
    }
    // Parameters must be equal as a whole. With the default empty set this matches only an event
    // recorded without parameters, so a "level_up" carrying a level needs that level passed in.
    bool HasEvent(const std::string& name, const AnalyticsParams& params = {}) const {
        for (const RecordedEvent& e : analytics->events())
            if (e.name == name && e.params == params) return true;
        return false;
    }

    test::TestWorld tw;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<FakeReachability> reachability = std::make_shared<FakeReachability>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
};

// Length of one test frame in seconds, the unit of the timing tolerances: an event due at 4 s can
// be seen only at a frame boundary.
constexpr double kFrame = test::TestWorld::kFrame;
constexpr int kMainMenuNumber = 11;  // in the build list; the home buttons go there

// --- splash ---

TEST_F(FlowTest, SplashAsksForTheAppOpenAdAtFourSecondsAndOpensTheMenuAtSix) {
    // Each round builds its own world instead of using the fixture's, so both start with a fresh
    // clock and a fresh splash.
    for (const bool withAppOpenManager : {true, false}) {
        SCOPED_TRACE(withAppOpenManager ? "with an app-open manager" : "without one");
        test::TestWorld world;
        ASSERT_EQ(world.LoadGameScene("Splash"), "");
        // Whatever app-open manager the splash brings, the façade now reaches this one, or none.
        FakeAppOpen* appOpen = nullptr;
        if (withAppOpenManager) {
            GameObject& keeper = world.Create("AppOpen");
            // The keeper has to survive the change from the splash to the menu, because its record
            // is read again after the menu has opened.
            keeper.DontDestroyOnLoad();
            appOpen = &keeper.AddComponent<FakeAppOpen>();
        }
        AppOpenAdManager::Instance = appOpen;
        // The steps bracket both moments: 3.95 s is before the ad, 4.05 s just after it, 5.90 s
        // still the splash and 6.05 s the menu.
        world.Step(3.95);
        if (appOpen) {
            EXPECT_TRUE(appOpen->shownAt.empty());
        }
        world.Step(0.1);
        if (appOpen) {
            ASSERT_EQ(appOpen->shownAt.size(), 1u);
            EXPECT_NEAR(appOpen->shownAt[0], 4, 2 * kFrame);
        }
        world.Step(1.85);
        EXPECT_EQ(world->scenes().activeSceneName(), "Splash");
        world.Step(0.15);
        EXPECT_EQ(world->scenes().activeSceneName(), scenes::kMainMenu) << "the ad does not hold the menu up";
        if (appOpen) {
            // Still one request after the scene change: the splash asks once and does not repeat
            // it on leaving.
            EXPECT_EQ(appOpen->shownAt.size(), 1u);
        }
    }
}

// --- loading scene and overlay ---

TEST_F(FlowTest, LoadingSceneTakesFourPointSevenFiveSecondsAndLoadsTheStoredScene) {
    for (const bool withAds : {false, true}) {
        SCOPED_TRACE(withAds ? "with an ad manager" : "without ads");
        test::TestWorld world;
        if (withAds) world.Create("Ads").AddComponent<FakeAds>();
        // Starting from the final scene while sceneNumber names the dish selection shows that the
        // stored number decides, not the scene left behind.
        ASSERT_EQ(world.LoadGameScene("9_FinalScene"), "");
        GameManager::Instance().sceneNumber = scenes::kDishSelection;
        world->scenes().LoadScene(scenes::kLoading);
        // The requested change takes effect during this frame, so the steps below measure from the
        // opening of the loading scene.
        world.Frames(1);
        ASSERT_EQ(world->scenes().activeSceneName(), "10_Loading");
        // 4.7 s falls just short of the 4.75 s the pass takes, and the further 0.1 s brings the
        // total to 4.8 s, just beyond it.
        world.Step(4.7);
        EXPECT_EQ(world->scenes().activeSceneName(), "10_Loading");
        world.Step(0.1);
        EXPECT_EQ(world->scenes().activeSceneName(), "1_DishSelect") << "whatever scene came before";
    }
}

TEST_F(FlowTest, LoadingSceneShowsAnInterstitialOnEveryPassButTheFirstAfterTheMenu) {
    FakeAds& ads = InstallAds();
    GameManager& game = GameManager::Instance();
    game.Adbool = false;  // as the menu leaves it
    // Makes the loading scene lead to the final scene, the name StepUntil waits for in both
    // passes.
    game.sceneNumber = 9;

    Load("10_Loading");
    tw.Step(0.1);
    EXPECT_EQ(ads.Count("ShowMediumBanner"), 1) << "the rectangle is up while the bar fills";
    EXPECT_EQ(ads.Count("Hide_SmallBanner1Event"), 1);
    ASSERT_TRUE(StepUntil("9_FinalScene"));
    EXPECT_EQ(ads.Count("HideMediumBannerEvent"), 1);
    // The noted time is absolute. It can be compared with 4 s directly because no frame had run
    // before the scene was loaded.
    EXPECT_NEAR(*ads.FirstAt("HideMediumBannerEvent"), 4, 2 * kFrame);
    EXPECT_EQ(ads.Count("showWaitInterstitial"), 0) << "the first pass after the menu shows none";
    // The pass without an interstitial sets the flag itself, which is what makes the next pass
    // show one.
    EXPECT_TRUE(game.Adbool);

    // Dropping the first pass's requests lets Count and FirstAt speak of the second pass alone.
    ads.requests.clear();
    tw->scenes().LoadScene(scenes::kLoading);
    // The final scene is still active at this point. The wait works only because the loading scene
    // replaces it within the first frame; otherwise StepUntil would return at once.
    ASSERT_TRUE(StepUntil("9_FinalScene"));
    EXPECT_EQ(ads.Count("showWaitInterstitial"), 1);
    EXPECT_NEAR(*ads.FirstAt("showWaitInterstitial"), *ads.FirstAt("HideMediumBannerEvent"), 1e-9)
        << "asked for when the rectangle goes, at the first part of the bar";
    EXPECT_TRUE(game.Adbool);
}

TEST_F(FlowTest, LoadingSignShowsWhileTheFirstPartFillsOnlyWhenOnline) {
    for (const Reachability network : {Reachability::ViaCarrier, Reachability::NotReachable}) {
        const bool online = network != Reachability::NotReachable;
        SCOPED_TRACE(online ? "online" : "offline");
        // Set before the load, so the loading scene sees this network state from its start.
        reachability->now = network;
        GameManager::Instance().sceneNumber = 9;
        Load("10_Loading");
        // Both references belong to the loading scene, so they are used only until StepUntil
        // leaves it.
        auto& sign = *Object("Loading sign").GetComponent<ui::Image>();
        auto& bar = *Object("Fill").GetComponent<ui::Image>();
        tw.Step(2);
        EXPECT_EQ(sign.enabled(), online);
        // The first part fills 0.9 of the bar in 4 s, so after 2 s it stands at 2 / 4 * 0.9 =
        // 0.45.
        EXPECT_NEAR(bar.fillAmount, 0.45f, 0.02f);
        // 4.1 s in all: just past the first part, with the second part already moving the bar
        // above 0.9.
        tw.Step(2.1);
        EXPECT_FALSE(sign.enabled()) << "the sign goes with the first part";
        EXPECT_GT(bar.fillAmount, 0.9f);
        ASSERT_TRUE(StepUntil("9_FinalScene"));
    }
}

TEST_F(FlowTest, OverlayRestartsOnEachActivationAndSwitchesItselfOff) {
    FakeAds& ads = InstallAds();
    GameManager::Instance().Adbool = false;  // the overlay ignores it
    ASSERT_EQ(tw.LoadSceneJson("Stage", R"({ "name": "Stage", "objects": [
        { "prefab": "flow/loading_overlay", "id": "overlay" } ] })"),
              "");
    // The overlay starts inactive, so it has to be fetched with the search that also sees hidden
    // objects. Its fill can be found with tw->Find later, once the overlay is on.
    GameObject& overlay = Object("Loading overlay");
    tw.Frames(1);
    EXPECT_TRUE(ads.requests.empty()) << "an inactive overlay does nothing";

    overlay.SetActive(true);
    tw.Step(2);
    auto& fill = *tw->Find("Fill")->GetComponent<ui::Image>();
    EXPECT_NEAR(fill.fillAmount, 0.45f, 0.02f);

    // Switched off and on again mid-way: a whole new pass from 0.
    overlay.SetActive(false);
    // No frame runs between off and on, so the checks that follow show that activation itself
    // resets the bar and asks for the rectangle.
    overlay.SetActive(true);
    EXPECT_EQ(fill.fillAmount, 0);
    EXPECT_EQ(ads.Count("ShowMediumBanner"), 2) << "the rectangle is asked for again";
    // Times of the second pass are taken relative to this moment, as the clock already holds the
    // first pass's 2 s.
    const double restart = tw->time().time;
    // The first pass was 2 s old when it was cut off and would have asked for its interstitial 2 s
    // after the restart. A count of 0 after 3.9 s therefore proves that it no longer runs.
    tw.Step(3.9);
    EXPECT_EQ(ads.Count("showWaitInterstitial"), 0) << "the first pass was dropped";
    tw.Step(0.2);
    EXPECT_EQ(ads.Count("showWaitInterstitial"), 1) << "always, whatever Adbool holds";
    EXPECT_NEAR(*ads.FirstAt("showWaitInterstitial") - restart, 4, 2 * kFrame);
    EXPECT_TRUE(overlay.activeSelf());
    // 4.7 s after the restart the overlay is still on; the next 0.15 s takes it to 4.85 s, past
    // its end at 4.8 s.
    tw.Step(0.6);
    EXPECT_TRUE(overlay.activeSelf());
    tw.Step(0.15);
    EXPECT_FALSE(overlay.activeSelf()) << "done 4.8 s after it was switched on";
    EXPECT_EQ(Scene(), "Stage") << "the overlay loads nothing";
}

// --- scene-change buttons ---

TEST_F(FlowTest, SelectAsceneClearsEveryFlagAndReportsHalfASecondBeforeTheLoad) {
    Load("1_DishSelect");
    tw.Frames(1);
    EXPECT_TRUE(HasEvent("Level_Play_Now_Open_1_DishSelect")) << "its changer reports the scene's opening";
    GameManager& game = GameManager::Instance();
    // All seven flags are raised first, so finding them false after the click shows that the click
    // cleared them.
    game.ChowinBool = game.Chowin1Bool = game.TomatoSauce = game.DryChicken = true;
    game.DumplingBool = game.CongeeBool = game.shopScene = true;
    // Removes the events of the scene's opening, because the list below must hold exactly what the
    // click reports.
    analytics->Clear();

    Click("Chow Mein");  // records the dish, then goes on to the shop
    for (const bool flag : {game.ChowinBool, game.Chowin1Bool, game.TomatoSauce, game.DryChicken, game.DumplingBool,
                            game.CongeeBool, game.shopScene})
        EXPECT_FALSE(flag);
    // sceneNumber2 keeps the chosen dish for later, while sceneNumber holds where the loading
    // scene goes next, here the shop.
    EXPECT_EQ(game.sceneNumber2, 3);
    EXPECT_EQ(game.sceneNumber, 2);
    // Read before any frame has run, so the events are out before the delayed load begins. The
    // spelling is that of the recorded names and is compared exactly.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Level_Play_Scene_Compelte_1_DishSelect", "level_up"}));
    EXPECT_TRUE(HasEvent("level_up", {{"level", std::string("Scene_Compelte_1_DishSelect")}}));
    const std::optional<double> took = StepUntil("10_Loading");
    ASSERT_TRUE(took);
    EXPECT_NEAR(*took, 0.5, 2 * kFrame);
    ASSERT_TRUE(StepUntil("2_ShopScene"));
}

// The sixth dish lies outside the final scene's cycle: its final button leads back to the choice,
// where every other dish goes on to the final scene. A home button (to the menu, or in a dish to
// the choice) may sit beside.
TEST_F(FlowTest, DishScenesLeaveThroughSelectAsceneToTheFinalSceneButTheSixthToTheChoice) {
    // The dish numbers are positions in the build list: 3 is the first dish scene and 8 the last.
    for (int dish = 3; dish <= 8; ++dish) {
        Load("9_FinalScene");  // for the loader's build list
        // Kept as a string of its own, because the next line loads another scene. An index beyond
        // the list throws and fails the test.
        const std::string scene = tw->scenes().loader()->BuildList().at(static_cast<size_t>(dish));
        Load(scene);
        std::vector<int> targets;
        for (GameObject* root : tw->RootObjects()) {
            // Walks the whole tree below each root with a stack of its own, hidden objects
            // included, since a final button may still be switched off when the scene opens.
            std::vector<GameObject*> stack{root};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                // Children are pushed before the home button is skipped, so what lies beneath a
                // home button is still examined.
                for (Transform* child : o->transform().children()) stack.push_back(&child->gameObject());
                if (o->name() == "Home button") continue;
                // Reads the calls wired to the button instead of clicking it, which keeps the
                // scene in place while all its buttons are gathered.
                if (auto* button = o->GetComponent<ui::Button>())
                    for (const ui::ButtonCall& c : button->onClick)
                        if (c.method == "SelectAscene" && c.intArg != kMainMenuNumber) targets.push_back(c.intArg);
            }
        }
        // Without this an empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(targets.empty()) << scene << " has a final button through SelectAscene";
        for (const int target : targets) EXPECT_EQ(target, dish == 4 ? scenes::kDishSelection : 9) << scene;
    }
}

TEST_F(FlowTest, OpeningIsReportedOnlyWhenAsked) {
    for (const bool asked : {false, true}) {
        analytics->Clear();
        Load("9_FinalScene");  // any scene: its name goes into the event
        auto& changer = tw.Create("Changer").AddComponent<NextSceneCalling>();
        // Set before the first frame, so the component sees the flag when it starts and decides
        // whether to report.
        changer.Analytic_Bool = asked;
        tw.Frames(2);
        // The same scene is loaded in both rounds and the unasked round expects no event at all,
        // so the two names can come only from the added changer.
        const std::vector<std::string> expected =
            asked ? std::vector<std::string>{"Level_Play_Now_Open_9_FinalScene", "level_up"} : std::vector<std::string>{};
        EXPECT_EQ(EventNames(), expected);
    }
}

TEST_F(FlowTest, RateButtonsOpenTheStoreListingSetting) {
    // The order matters: the case with nothing stored has to come first, because later rounds
    // write the setting and nothing removes it again.
    const struct {
        const char* stored;    // null: nothing stored
        const char* expected;  // null: refused
    } cases[] = {
        {nullptr, "https://play.google.com/store/apps/details?id=com.wokstreet.game"},
        {"https://example.com/wok-street", "https://example.com/wok-street"},
        {"file:///etc/passwd", nullptr},
    };
    Load("0.MainMenu");
    auto& changer = tw.Create("Changer").AddComponent<NextSceneCalling>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(default)");
        if (c.stored) tw->settings().SetString(store_listing::kSettingKey, c.stored);
        // The menu's own button and the changer's method are two ways to the same link, and both
        // must follow the stored setting.
        for (const int button : {0, 1}) {
            opener->opened.clear();
            // Cleared before each press, so a log line left by the previous one cannot satisfy the
            // checks below.
            tw.log().lines.clear();
            if (button == 0) Click("Rate");
            else changer.rate_us();
            EXPECT_TRUE(tw.log().Contains("rate", LogLevel::Debug));
            if (c.expected) {
                EXPECT_EQ(opener->opened, std::vector<std::string>{c.expected});
            } else {
                // The refusal is expected to be silent towards the opener's record and visible in
                // the log as a warning.
                EXPECT_TRUE(opener->opened.empty());
                EXPECT_TRUE(tw.log().Contains("refused", LogLevel::Warning));
            }
        }
    }
}

class LinkTest : public FlowTest {
protected:
    // The main menu's "Rate us", tapped through the pointer.
    void TapRateOnTheMenu() {
        Load("0.MainMenu");
        tw.Frames(2);
        Rect r;
        // The rectangle is in screen pixels, so its middle can be given to the pointer without
        // going through the camera.
        ASSERT_TRUE(ui::UiSystem::Find(tw.world())->ScreenRectOf(Object("Rate"), r));
        InputSource& input = InputState::Install(tw.world()).source();
        // Press and release go into separate frames, so the interface handles the press before the
        // release reaches it.
        input.Push(RawInput::Mouse(RawInput::Kind::Down, {r.x + r.width / 2, r.y + r.height / 2}));
        tw.Frames(1);
        input.Push(RawInput::Mouse(RawInput::Kind::Up, {r.x + r.width / 2, r.y + r.height / 2}));
        tw.Frames(1);
    }
};

// A device with nothing to open links with: the player is told so in a toast that goes by itself.
TEST_F(LinkTest, ALinkThatCannotBeOpenedIsToldInAToast) {
    struct NoBrowser : UrlOpener {
        bool Open(std::string_view, std::function<void()>) override { return false; }
    };
    // Takes the place of the accepting opener from SetUp, and has to do so before the tap.
    tw->Provide<UrlOpener>(std::make_shared<NoBrowser>());
    TapRateOnTheMenu();
    ui::Toast* toast = ui::Toast::Current(tw.world());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->message(), kCannotOpenLink);
    // Either wording will do: the test asks only that the failure is logged as a warning.
    EXPECT_TRUE(tw.log().Contains("no URL opener", LogLevel::Warning) || tw.log().Contains("refused", LogLevel::Warning));
    // Looks 0.2 s before the toast is due to go and, after the next step, 0.1 s past that time.
    tw.Step(ui::Toast::kSeconds - 0.2);
    EXPECT_NE(ui::Toast::Current(tw.world()), nullptr);
    tw.Step(0.3);
    EXPECT_EQ(ui::Toast::Current(tw.world()), nullptr);
}

// The opener took the link and only later found nothing to open it with: the toast comes then.
TEST_F(LinkTest, ALinkThatFailsAfterTheOpenerStartedIsToldInAToastThen) {
    // Answers true, so the caller takes the link as opened, and keeps the callback for the test to
    // run when it chooses.
    struct LateFailure : UrlOpener {
        std::function<void()> failedLater;
        bool Open(std::string_view, std::function<void()> f) override {
            failedLater = std::move(f);
            return true;
        }
    };
    auto late = std::make_shared<LateFailure>();
    tw->Provide<UrlOpener>(late);
    TapRateOnTheMenu();
    // The callback must have been handed over, or there would be no way to report the later
    // failure; until it runs no toast may show.
    ASSERT_TRUE(late->failedLater);
    EXPECT_EQ(ui::Toast::Current(tw.world()), nullptr);
    // Queued for the main thread instead of called here, so the toast is made inside the next
    // frame, as with an opener that learns of the failure elsewhere.
    tw->mainThread().Post(late->failedLater);
    tw.Frames(1);
    ui::Toast* toast = ui::Toast::Current(tw.world());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->message(), kCannotOpenLink);
}

// --- main menu ---

class MenuTest : public FlowTest {
protected:
    // The ad manager is installed before the menu is loaded, so the menu can find it from its
    // first frame.
    void SetUp() override {
        FlowTest::SetUp();
        ads = &InstallAds();
        Load("0.MainMenu");
        tw.Frames(1);
        input = std::make_unique<test::TestInput>(tw);
    }

    // True only for an object that can be found and whose parents are all active as well; a
    // missing one counts as not shown.
    bool Shown(const std::string& name) {
        GameObject* o = tw->Find(name);
        return o && o->activeInHierarchy();
    }
    // The rate button is disabled rather than hidden under a panel, so it is checked by whether it
    // can be used, unlike its neighbours.
    bool RateWorks() { return ButtonOf("Rate").IsInteractable(); }
    bool Animated(const std::string& name) { return Object(name).GetComponent<Animator>()->enabled(); }
    // Plain: play, rate and the privacy button usable, nothing over them.
    void ExpectPlain() {
        EXPECT_TRUE(Shown("Play"));
        EXPECT_TRUE(RateWorks());
        EXPECT_TRUE(Shown("Privacy"));
        EXPECT_FALSE(Shown("Exit box"));
        EXPECT_FALSE(Shown("Privacy panel"));
        EXPECT_TRUE(Animated("Play"));
        EXPECT_TRUE(Animated("Rate"));
    }

    FakeAds* ads = nullptr;
    std::unique_ptr<test::TestInput> input;
};

TEST_F(MenuTest, AsksForTheBannerASecondAfterOpening) {
    EXPECT_EQ(ads->Count("Show_SmallBanner1"), 0);
    // SetUp has already run a frame, so this step ends just past one second after opening.
    tw.Step(1);
    EXPECT_EQ(ads->Count("Show_SmallBanner1"), 1);
}

TEST_F(MenuTest, BackKeyOpensTheExitBoxAndClosesItAgain) {
    ExpectPlain();
    // Opening the box must hide play and privacy, disable rate and stop both animations together;
    // ExpectPlain is the exact reverse of this state.
    input->BackKey();
    EXPECT_TRUE(Shown("Exit box"));
    EXPECT_FALSE(Shown("Play"));
    EXPECT_FALSE(RateWorks());
    EXPECT_FALSE(Shown("Privacy"));
    EXPECT_FALSE(Animated("Play"));
    EXPECT_FALSE(Animated("Rate"));
    // The logged text is matched as it is written in the menu's code.
    EXPECT_TRUE(tw.log().Contains("upadate", LogLevel::Debug));

    // Forgets the first key press, so the checks that follow concern the closing press alone.
    tw.log().lines.clear();
    input->BackKey();  // the box is the topmost panel: the key closes it, as its cancel button does
    ExpectPlain();
    EXPECT_TRUE(tw.log().Contains("no", LogLevel::Debug));
    EXPECT_FALSE(tw.log().Contains("upadate")) << "and does not open it again in the same frame";

    // A third press opens the box again, which puts "Yes" within reach. Quitting leaves a request
    // on the world that the test can read.
    input->BackKey();
    Click("Yes");
    EXPECT_TRUE(tw->quitRequested());
    EXPECT_TRUE(tw.log().Contains("yes", LogLevel::Debug));
}

TEST_F(MenuTest, BackKeyClosesThePrivacyPanel) {
    Click("Privacy");
    EXPECT_TRUE(Shown("Privacy panel"));
    EXPECT_TRUE(Shown("Close privacy"));
    EXPECT_FALSE(Shown("Play"));
    EXPECT_FALSE(RateWorks());
    EXPECT_FALSE(Shown("Privacy"));
    EXPECT_FALSE(Shown("Promo tile 0")) << "the panel's own list of what it hides";

    // With the panel open the key only closes it. The next press is the one that brings up the
    // exit box, which shows that one press does one thing.
    input->BackKey();
    ExpectPlain();
    EXPECT_FALSE(Shown("Close privacy"));
    EXPECT_TRUE(Shown("Promo tile 0"));
    input->BackKey();
    EXPECT_TRUE(Shown("Exit box"));
    Click("No");

    // The panel's own close button must restore the same state as the back key.
    Click("Privacy");
    Click("Close privacy");
    ExpectPlain();
}

TEST_F(MenuTest, PlayGoesToTheLoadingSceneOneSecondLaterWithoutAnInterstitialNext) {
    // Raised first so that its fall can be seen: the menu lowers it on play, and the loading scene
    // then passes without an interstitial.
    GameManager::Instance().Adbool = true;
    Click("Play");
    EXPECT_TRUE(tw.log().Contains("loadscene", LogLevel::Debug));
    EXPECT_FALSE(Shown("Privacy"));
    EXPECT_FALSE(RateWorks());
    EXPECT_TRUE(Shown("Play"));
    // The destination is stored at the click, a second before the loading scene opens and reads
    // it.
    EXPECT_EQ(GameManager::Instance().sceneNumber, scenes::kDishSelection);
    input->BackKey();
    EXPECT_FALSE(Shown("Exit box")) << "starting: the key does nothing";

    const std::optional<double> took = StepUntil("10_Loading");
    ASSERT_TRUE(took);
    // StepUntil starts counting after the back key was handled, not at the click; the tolerance of
    // three frames takes that in.
    EXPECT_NEAR(*took, 1, 3 * kFrame);
    EXPECT_FALSE(GameManager::Instance().Adbool);
    EXPECT_TRUE(HasEvent("level_start", {{"level_name", std::string("MainMenu")}}));
    ASSERT_TRUE(StepUntil("1_DishSelect"));
    EXPECT_EQ(ads->Count("showWaitInterstitial"), 0);
}

// --- final scene ---

TEST_F(FlowTest, FinalSceneShowsTheDishAndWalksTheCycle) {
    // The cycle runs 3, 5, 6, 7, 8 and back to 3. Dishes 4 and 0 are outside it: they have no
    // picture, and the next button leaves their numbers as they were.
    const struct {
        int dish;
        int picture;  // -1: none
        int next;     // what sceneNumber and sceneNumber2 hold after the next button
    } cases[] = {{3, 0, 5}, {5, 1, 6}, {6, 2, 7}, {7, 3, 8}, {8, 4, 3}, {4, -1, 4}, {0, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("dish " + std::to_string(c.dish));
        test::TestWorld world;
        GameManager& game = GameManager::Instance();
        game.sceneNumber2 = c.dish;
        game.sceneNumber = 9;  // as the dish's final button left it
        ASSERT_EQ(world.LoadGameScene("9_FinalScene"), "");
        world.Frames(1);
        auto* final = world->Find("FinalScene")->GetComponent<FinalScene>();
        // The index is cast to int for the comparison, so -1 matches no picture and all of them
        // must be hidden.
        for (size_t i = 0; i < final->AllDishes.size(); ++i)
            EXPECT_EQ(final->AllDishes[i]->activeSelf(), static_cast<int>(i) == c.picture) << "picture " << i;

        auto* next = world->Find("Next")->GetComponent<ui::Button>();
        next->Click();
        // If a second click counted, dish 3 would move on to 5 and then to 6, skipping a dish.
        next->Click();  // works once
        EXPECT_FALSE(next->enabled());
        EXPECT_EQ(game.sceneNumber2, c.next);
        // Inside the cycle both numbers name the next dish; outside it sceneNumber stays 9, which
        // leads back to this scene.
        EXPECT_EQ(game.sceneNumber, c.picture < 0 ? 9 : c.next);
        if (c.picture >= 0) {
            // The finished dish's picture stays up until the scene changes, although the stored
            // number has already moved on.
            EXPECT_TRUE(final->AllDishes[static_cast<size_t>(c.picture)]->activeSelf());
        }
        world.Frames(1);
        EXPECT_EQ(world->scenes().activeSceneName(), "10_Loading");
    }
}

// --- dish selection and locks ---

class LocksTest : public FlowTest {
protected:
    // The keys are stored before the load, because the locks take their state from the settings
    // when the scene opens.
    void Open(const std::vector<std::pair<const char*, int>>& stored) {
        for (const auto& [key, value] : stored) tw->settings().SetInt(key, value);
        Load("1_DishSelect");
        tw.Frames(1);
        locks = tw->Find("Locks")->GetComponent<RewardedVideo>();
    }
    // The lock's state as the player sees it: covered, dish choosable, second button working.
    void ExpectOpen(const char* key, bool open) {
        SCOPED_TRACE(key);
        // Locks and second buttons are parallel lists, so the position found by the lock's name
        // also selects its second button.
        size_t i = 0;
        while (i < locks->rewardedBtn.size() && locks->rewardedBtn[i]->gameObject().name() != key) ++i;
        // Ends the helper when no lock has that name, before the index is used on either list.
        ASSERT_LT(i, locks->rewardedBtn.size());
        GameObject& lock = locks->rewardedBtn[i]->gameObject();
        // An open lock is a hidden one. It is a child of its dish button, so hiding it uncovers
        // the dish, whose button must be enabled at the same time.
        EXPECT_EQ(lock.activeSelf(), !open);
        EXPECT_EQ(lock.transform().parent()->gameObject().GetComponent<ui::Button>()->enabled(), open);
        EXPECT_EQ(locks->SecondBTn[i]->enabled(), open);
        EXPECT_EQ(locks->SecondBTn[i]->gameObject().GetComponent<Animator>()->enabled(), open);
    }

    RewardedVideo* locks = nullptr;
};

TEST_F(LocksTest, OnlyAKeyHoldingOneOpensItsLock) {
    // The value 2 shows that the test is for exactly 1 and not for any non-zero value.
    Open({{"WatchAd (1)", 2}, {"WatchAd (2)", 1}});
    ExpectOpen("WatchAd (1)", false);  // 2 is locked
    ExpectOpen("WatchAd (2)", true);
    ExpectOpen("WatchAd (3)", false);  // never written
    // The dishes open at first start can be chosen.
    for (const char* dish : {"Chow Mein", "Noodle Stir-Fry", "Dry Chili Chicken"})
        EXPECT_TRUE(ButtonOf(dish).IsInteractable()) << dish;
}

TEST_F(LocksTest, ACompletedVideoStoresTheKeyAndOpensTheLockAtOnceAndTwiceIsHarmless) {
    Open({});
    ExpectOpen("WatchAd (3)", false);
    Click("WatchAd (3)");  // no ad manager: nothing shows, the lock stays
    // The click stores the lock's position counted from 0, so "WatchAd (3)" gives 2. The reward
    // methods take no argument and rely on this number.
    EXPECT_EQ(GameManager::activeReward, 2);
    ExpectOpen("WatchAd (3)", false);

    // Stands in for the ad network's report. It acts on the lock remembered by the click above, so
    // that click has to come first.
    locks->Sucess();
    locks->Sucess();  // the ad network may report a reward twice
    EXPECT_EQ(tw->settings().GetInt("WatchAd (3)"), 1);
    ExpectOpen("WatchAd (3)", true);
    // Only the remembered lock opens; its neighbours stay as they were.
    ExpectOpen("WatchAd (1)", false);
    EXPECT_TRUE(tw.log().Contains(
        "-----------------------------Video completed - Offer a reward to the player-----------------------"));
    EXPECT_TRUE(tw.log().Contains("hereLocks"));
    EXPECT_TRUE(ButtonOf("Tomato Soup").IsInteractable());
}

TEST_F(LocksTest, AFailedVideoFlashesTheNoInternetPanelForASecond) {
    Open({});
    locks->unsucesfull();
    // Checked before any frame runs: the panel appears within the call itself.
    EXPECT_TRUE(Object("No internet").activeSelf());
    // 0.95 s and then 1.05 s lie on either side of the second for which the panel stays.
    tw.Step(0.95);
    EXPECT_TRUE(tw->Find("No internet"));
    tw.Step(0.1);
    EXPECT_FALSE(tw->Find("No internet")) << "hidden again";
    ExpectOpen("WatchAd (1)", false);
}

// --- the back key on every screen ---

// The back key never leads to a dead end: it closes the topmost panel, opens the pause panel in
// the shop and a dish, and goes back from the dish selection to the menu and from the final scene
// to the dish selection. (The menu's exit box and privacy panel: MenuTest.)
TEST_F(FlowTest, TheBackKeyGoesBackOnEveryScreen) {
    const struct {
        const char* scene;
        const char* leadsTo;  // null: stays, with the pause panel opened and closed again
    } screens[] = {
        {"1_DishSelect", "0.MainMenu"},
        {"9_FinalScene", "1_DishSelect"},
        {"2_ShopScene", nullptr},
        {"3_ChowMein", nullptr},
    };
    for (const auto& c : screens) {
        SCOPED_TRACE(c.scene);
        Load(c.scene);
        tw.Frames(2);
        test::TestInput input(tw);
        input.BackKey();
        if (c.leadsTo) {
            // The change must begin within a second of the key; the second wait then covers the
            // loading scene's own pass.
            EXPECT_TRUE(StepUntil("10_Loading", 1));
            EXPECT_TRUE(StepUntil(c.leadsTo));
            continue;
        }
        PausePanel* pause = nullptr;
        // The panel is looked up by type, as its object's name may differ between the shop and a
        // dish.
        tw->ForEachComponent([&](Component& component) {
            if (auto* p = dynamic_cast<PausePanel*>(&component)) pause = p;
        });
        ASSERT_NE(pause, nullptr);
        EXPECT_TRUE(pause->isOpen());
        input.BackKey();
        // The second press must close the panel without also leaving the scene, which the scene
        // name below confirms.
        EXPECT_FALSE(pause->isOpen());
        EXPECT_EQ(Scene(), c.scene);
    }
}

TEST_F(LocksTest, TheBackKeyClosesTheNoInternetPanelFirst) {
    Open({});
    locks->unsucesfull();
    test::TestInput input(tw);
    input.BackKey();
    // Read at once, before the panel's own one-second timer could have hidden it, so it is the key
    // that closed it.
    EXPECT_FALSE(Object("No internet").activeSelf());
    // Long enough for a scene change started by the same key press to show itself.
    tw.Step(1);
    EXPECT_EQ(Scene(), "1_DishSelect") << "the panel took the key";
    input.BackKey();
    EXPECT_TRUE(StepUntil("0.MainMenu"));
}

// --- sounds ---

// Every button the player can see makes the press sound, through the sound manager of its scene,
// whatever the button then does; with the sound switched off it is silent. Each button is tapped
// through the pointer in a fresh copy of its scene.
TEST(ButtonSounds, EveryButtonOnEveryScreenMakesThePressSound) {
    const char* const scenes[] = {"Splash",          "0.MainMenu",         "1_DishSelect", "2_ShopScene",
                                  "3_ChowMein",      "4_NoodleStirFry",    "5_DryChilieChicken",
                                  "6_Dumplings",     "7_Congee",           "8_TomatoSoup",
                                  "9_FinalScene",    "10_Loading",         "PaintDemo",    "Showcase"};
    int tapped = 0;
    for (const char* scene : scenes) {
        // A tap may leave the scene or open a panel, so each button gets a new world and `index`
        // picks which one to press. A scene with n usable buttons is loaded n + 1 times; the last
        // load finds none left and ends the loop. This counts on the buttons being listed in the
        // same order each time.
        for (size_t index = 0;; ++index) {
            test::TestWorld tw;
            ProvideAnalytics(tw.world(), std::make_shared<RecordingAnalytics>());
            // Uses unscaled time, so the audio clock keeps running when a button pauses the game.
            // The lambda refers to this round's world and must not outlive it.
            auto device = std::make_unique<HeadlessAudio>([&tw] { return tw->time().unscaledTime; });
            // Taken before the pointer is moved into the service; the device itself stays where it
            // is, so the reference remains valid.
            HeadlessAudio& audio = *device;
            AudioService::Install(tw.world(), std::move(device), AudioService::DefaultClipFolder());
            ASSERT_EQ(tw.LoadGameScene(scene), "") << scene;
            tw.Frames(2);
            std::vector<ui::Button*> buttons;
            tw->ForEachComponent([&](Component& c) {
                if (auto* b = dynamic_cast<ui::Button*>(&c); b && b->IsInteractable()) buttons.push_back(b);
            });
            if (index >= buttons.size()) break;
            ui::Button& button = *buttons[index];
            const std::string name = std::string(scene) + " / " + button.gameObject().name();
            auto* ui = ui::UiSystem::Find(tw.world());
            Rect r;
            ASSERT_TRUE(ui->ScreenRectOf(button.gameObject(), r)) << name;
            const Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
            // A button counts as covered when the pointer would hit an object that is neither the
            // button nor one of its children, such as a dish button under its lock. Hitting
            // nothing does not skip it: the press is made and must sound.
            if (ui->HitTest(at) && ui->HitTest(at) != &button.gameObject() &&
                !ui->HitTest(at)->transform().IsChildOf(button.transform()))
                continue;  // under another control: that one is tapped in its own turn
            InputSource& input = InputState::Install(tw.world()).source();
            input.Push(RawInput::Mouse(RawInput::Kind::Down, at));
            tw.Frames(1);
            input.Push(RawInput::Mouse(RawInput::Kind::Up, at));
            tw.Frames(1);
            int presses = 0;
            for (const auto& p : audio.played()) presses += p.clip == "button.wav";
            // Exactly one, so a button wired to the sound twice fails just as a silent one does.
            EXPECT_EQ(presses, 1) << name;
            ++tapped;
        }
    }
    // Guards against a run in which scenes came up empty or nearly every button was skipped, which
    // would otherwise pass unnoticed.
    EXPECT_GT(tapped, 20);
}

TEST_F(LocksTest, AnOpenedLockSoundsOnceAndTheSoundSwitchSilencesThePress) {
    auto device = std::make_unique<HeadlessAudio>([this] { return tw->time().unscaledTime; });
    HeadlessAudio& audio = *device;
    // Installed before Open loads the scene, so the scene's sounds go through this device from the
    // start.
    AudioService& service = AudioService::Install(tw.world(), std::move(device), AudioService::DefaultClipFolder());
    Open({});
    auto count = [&](const char* clip) {
        int n = 0;
        for (const auto& p : audio.played()) n += p.clip == clip;
        return n;
    };
    // Chooses the second lock directly, in place of a click on it, since positions count from 0.
    GameManager::activeReward = 1;
    locks->Sucess();
    locks->Sucess();  // reported twice: one sound
    EXPECT_EQ(count("unlock.wav"), 1);
    // Switching the sound off does not stop clips from being started. The press is still recorded
    // once, and the silence shows only in its audible volume.
    service.SetSoundOn(false);
    Click("Chow Mein");
    // An ASSERT, because with no recorded press the loop below would check nothing and pass.
    ASSERT_EQ(count("button.wav"), 1);
    for (const auto& p : audio.played()) {
        if (p.clip == "button.wav") {
            EXPECT_EQ(audio.AudibleVolume(p.voice), 0) << "the sound switch mutes it";
        }
    }
}

TEST_F(LocksTest, HintShowsForTwoAndAHalfSeconds) {
    Open({});
    // 2.4 s and then 2.55 s enclose the moment the hint goes, at 2.5 s.
    tw.Step(2.4);
    EXPECT_TRUE(tw->Find("Hint"));
    tw.Step(0.15);
    EXPECT_FALSE(tw->Find("Hint"));
}

// --- scene data the flow refuses ---

TEST_F(FlowTest, BadFlowSceneDataFailsTheLoadWhereItIsWritten) {
    // The raw strings need a delimiter of their own: a name such as "WatchAd (1)" contains a
    // closing bracket followed by a quote, which would end a plain raw string early.
    const struct {
        const char* objects;
        // Path to the offending value, with positions counted from 0: /objects/1 is the second
        // object of the fragment, and a trailing /0 is the first entry of a list.
        const char* where;
        const char* says;
    } cases[] = {
        {R"json({ "name": "Canvas", "canvas": {}, "children": [
              { "id": "dish", "name": "Dish", "image": {}, "button": {}, "children": [
                { "id": "lock", "name": "Lock", "image": {}, "button": {} } ] } ] },
            { "name": "Locks", "components": [ { "type": "RewardedVideo", "rewardedBtn": ["#lock"], "SecondBTn": ["#dish"] } ] })json",
         "/objects/1/components/0/rewardedBtn/0", "named after the key that opens it"},
        {R"json({ "name": "Canvas", "canvas": {}, "children": [
              { "id": "lock", "name": "WatchAd (1)", "image": {}, "button": {} } ] },
            { "name": "Locks", "components": [ { "type": "RewardedVideo", "rewardedBtn": ["#lock"], "SecondBTn": ["#lock"] } ] })json",
         "/objects/1/components/0/rewardedBtn/0", "child of the dish button"},
        {R"json({ "name": "Canvas", "canvas": {}, "children": [
              { "id": "dish", "name": "Dish", "image": {}, "button": {}, "children": [
                { "id": "lock", "name": "WatchAd (1)", "image": {}, "button": {} } ] } ] },
            { "name": "Locks", "components": [ { "type": "RewardedVideo", "rewardedBtn": ["#lock"], "SecondBTn": [] } ] })json",
         "/objects/1/components/0/SecondBTn", "one second button per lock"},
        {R"json({ "id": "a", "name": "A" }, { "id": "next", "name": "Next", "button": {} },
            { "name": "Final", "components": [ { "type": "FinalScene", "AllDishes": ["#a", "#a", "#a", "#a"], "FinalBtn": "#next" } ] })json",
         "/objects/2/components/0/AllDishes", "each of the 5 dishes of the cycle, has 4"},
        {R"json({ "id": "a", "name": "A" },
            { "name": "Final", "components": [ { "type": "FinalScene", "AllDishes": ["#a", "#a", "#a", "#a", "#a"], "FinalBtn": "#a" } ] })json",
         "/objects/1/components/0/FinalBtn", "expected the next button"},
        {R"json({ "name": "Canvas", "canvas": {}, "children": [ { "id": "bar", "name": "Bar", "image": {} } ] },
            { "name": "Loading", "components": [ { "type": "LoadingScene", "fillBar": "#bar" } ] })json",
         "/objects/1/components/0/fillBar", "of type \"Filled\""},
        {R"json({ "name": "Menu", "components": [ { "type": "MainMenu" } ] })json", "/objects/0/components/0/box", "expected an object"},
    };
    for (const auto& c : cases) {
        // Wraps the fragment into a complete scene. The name "Bad" comes back in the error as the
        // file's name, which the next check expects in front of the path.
        const std::string error = tw.LoadSceneJson("Bad", std::string(R"({ "name": "Bad", "objects": [ )") + c.objects + " ] }");
        // Place and reason are checked separately and as parts of the text, so the wording around
        // them may change.
        EXPECT_NE(error.find(std::string("Bad.json at ") + c.where), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// --- a play with taps ---

class PlayTest : public FlowTest {
protected:
    // Taps the middle of a control as a player would, through the pointer.
    void Tap(const std::string& name) {
        // The control's rectangle is in pixels, but TestInput::Tap takes a world point, so the
        // middle is converted through the main camera. The tap then lands on whatever lies on top
        // there, which may be a lock over the dish.
        Rect r;
        ASSERT_TRUE(ui::UiSystem::Find(tw.world())->ScreenRectOf(Object(name), r)) << name;
        const Vec3 screen{r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0};
        input->Tap(Camera::MainView(tw.world()).ScreenToWorld(screen).xy());
    }

    // Not made in a SetUp: each test has to create it before its first Tap.
    std::unique_ptr<test::TestInput> input;
};

TEST_F(PlayTest, FromTheSplashToTheDishSelectionAndOnToTheShopWithTaps) {
    input = std::make_unique<test::TestInput>(tw);
    Load("Splash");
    ASSERT_TRUE(StepUntil("0.MainMenu"));

    Tap("Play");
    ASSERT_TRUE(StepUntil("10_Loading"));
    const std::optional<double> loading = StepUntil("1_DishSelect");
    ASSERT_TRUE(loading);
    // The tolerance allows for the frames in which one scene hands over to the next.
    EXPECT_NEAR(*loading, 4.75, 3 * kFrame);

    tw.Frames(1);
    Tap("Dumplings");  // locked: its lock takes the tap, and with no ad to show it stays
    // A second is longer than the half second between choosing a dish and leaving, so a choice
    // that slipped past the lock would have changed the scene by now.
    tw.Step(1);
    EXPECT_EQ(Scene(), "1_DishSelect");
    // Position 0, the first lock: proof that the tap reached the lock and not the dish beneath it.
    EXPECT_EQ(GameManager::activeReward, 0);
    Tap("Chow Mein");
    ASSERT_TRUE(StepUntil("10_Loading"));
    ASSERT_TRUE(StepUntil("2_ShopScene"));
    EXPECT_EQ(GameManager::Instance().sceneNumber2, 3) << "the shop goes on to the chosen dish";

    // The whole record since the splash, in order. The shop is already open here and has added no
    // event of its own.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{
                                "level_start",
                                "Level_Play_Now_Open_1_DishSelect", "level_up",
                                "Level_Play_Scene_Compelte_1_DishSelect", "level_up"}));
    EXPECT_TRUE(HasEvent("level_start", {{"level_name", std::string("MainMenu")}}));
}

TEST_F(PlayTest, FromTheFinalSceneToTheNextDishWithATap) {
    input = std::make_unique<test::TestInput>(tw);
    // Set before the load, because the scene picks its picture from this number as it opens.
    GameManager::Instance().sceneNumber2 = 3;
    Load("9_FinalScene");
    tw.Frames(1);
    EXPECT_TRUE(Object("Chow Mein").activeSelf()) << "the finished dish's picture";
    // Moves the cycle from 3 to 5, which is why the noodle dish, number 4, is not the one that
    // follows.
    Tap("Next");
    ASSERT_TRUE(StepUntil("10_Loading"));
    ASSERT_TRUE(StepUntil("5_DryChilieChicken")) << "the next dish of the cycle";
}

TEST_F(PlayTest, HomeButtonsLeadBackToTheMenu) {
    input = std::make_unique<test::TestInput>(tw);
    // Both scenes go through the loading scene to the menu, the same way the other scene changes
    // take, and not straight to it.
    for (const char* scene : {"1_DishSelect", "9_FinalScene"}) {
        SCOPED_TRACE(scene);
        Load(scene);
        tw.Frames(1);
        Tap("Home button");
        ASSERT_TRUE(StepUntil("10_Loading"));
        ASSERT_TRUE(StepUntil("0.MainMenu"));
    }
}

}  // namespace
}  // namespace ws
