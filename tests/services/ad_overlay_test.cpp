// Test ads in the window: where banners and full-screen ads are drawn, and the close button.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/input/press_router.h"
#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/canvas.h"
#include "platform/render/ui/image.h"
#include "platform/render/ui/rect_transform.h"
#include "platform/render/recording_renderer.h"
#include "platform/render/render_system.h"
#include "platform/services/ads/ad_overlay.h"
#include "platform/services/ads/simulated_ads.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Runs simulated ad networks in a test world and checks where their ads are drawn and who receives
// the input. The fixture joins networks, recording renderer, camera, input and overlay; a test
// loads an ad, steps the world past its latency, then looks at the recorded quads, the input state
// or its own event counters. Pushed input takes effect when frames run, so every simulated press
// is followed by some. Drawing rectangles have y down from the top left while input has y up, and
// the helpers convert between them. Ad events arrive on the network's thread, so the counters they
// touch sit behind a mutex.
constexpr PixelSize kScreen{1280, 720};  // 2 pixels a point: the shorter side is 360 points

class AdOverlayTest : public ::testing::Test {
protected:
    AdOverlayTest() {
        std::string error;
        // Fixed latencies of 0.1 s let a step of 0.2 s finish any load made here, and the 5 s
        // countdown is what the timing tests count against.
        auto config = ParseAdsConfig(
            R"({"primary": {"formats": {"banner": {"loadLatency": 0.1}, "mediumRectangle": {"loadLatency": 0.1},
                "interstitial": {"loadLatency": 0.1, "countdown": 5},
                "rewarded": {"loadLatency": 0.1, "countdown": 5}}}})",
            "test", &error);
        EXPECT_TRUE(config) << error;
        ads = InstallSimulatedAds(world.world(), *config);
        world->Provide<Renderer>(renderer);
        Camera::SetScreen(world.world(), {kScreen.width, kScreen.height});  // input pixels are output pixels
        world->AddSystem(std::make_unique<RenderSystem>());
        InputState::Install(world.world());
        // The fixture keeps a plain pointer to what Install returns and does not delete it.
        overlay = &AdOverlay::Install(world.world());
    }

    // Each quad the frame drew, as its bounding rectangle.
    std::vector<Rect> DrawnRects() {
        // The renderer's output is a flat triangle list, and six vertices in a row are taken as
        // the two triangles of one quad.
        const std::vector<Vertex> v = renderer->Triangles();
        std::vector<Rect> out;
        // Writing the test as i + 6 <= size avoids subtracting from an unsigned size, which would
        // wrap for an empty list. A tail of fewer than six vertices is ignored.
        for (size_t i = 0; i + 6 <= v.size(); i += 6) {
            // The bounds start from the quad's own first vertex, so no sentinel values are needed
            // and the winding of the triangles does not matter.
            float x0 = v[i].position.x, x1 = x0, y0 = v[i].position.y, y1 = y0;
            for (size_t j = i; j < i + 6; ++j) {
                x0 = std::min(x0, v[j].position.x), x1 = std::max(x1, v[j].position.x);
                y0 = std::min(y0, v[j].position.y), y1 = std::max(y1, v[j].position.y);
            }
            out.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        return out;
    }
    // Draws one fresh frame and looks for a quad within half a pixel of r on all four values. Each
    // call therefore moves the world on by a frame, which also moves any countdown.
    bool Drew(const Rect& r) {
        // Without the reset, quads recorded in earlier frames could still match after an ad has
        // gone.
        renderer->Reset();
        world.Frames(1);
        for (const Rect& d : DrawnRects())
            if (std::abs(d.x - r.x) < 0.5f && std::abs(d.y - r.y) < 0.5f &&
                std::abs(d.width - r.width) < 0.5f && std::abs(d.height - r.height) < 0.5f)
                return true;
        return false;
    }
    // A click with the mouse at an output pixel (y down), as the backend would report it.
    void ClickAt(Vec2 pixel) {
        // Input has y up: pixel y 700 on the 720 high screen becomes 20.
        const Vec2 screen{pixel.x, kScreen.height - pixel.y};
        InputSource& input = InputState::Install(world.world()).source();
        // Press and release are both queued before a frame runs, unlike with Mouse, which runs a
        // frame after each event.
        input.Push(RawInput::Mouse(RawInput::Kind::Down, screen));
        input.Push(RawInput::Mouse(RawInput::Kind::Up, screen));
        world.Frames(3);
    }
    // A full-screen ad of the primary network, loaded through `load` (the network's Load call).
    template <class Ad, class Load>
    std::shared_ptr<Ad> Loaded(Load load, const char* unit) {
        // The callback fills this by reference from the network's thread, so the answer has to
        // come before the function returns. The 0.2 s step covers the configured 0.1 s latency. A
        // load that fails leaves it null, and the error is dropped.
        std::shared_ptr<Ad> held;
        std::mutex m;
        (ads.primary.get()->*load)(unit, {}, [&](std::shared_ptr<Ad> ad, std::optional<LoadAdError>) {
            std::lock_guard lock(m);
            held = std::move(ad);
        });
        world.Step(0.2);
        std::lock_guard lock(m);
        return held;
    }
    std::shared_ptr<InterstitialAd> LoadedInterstitial() {
        return Loaded<InterstitialAd>(&SimulatedPrimaryNetwork::LoadInterstitial, "inter");
    }
    std::shared_ptr<RewardedAd> LoadedRewarded() {
        return Loaded<RewardedAd>(&SimulatedPrimaryNetwork::LoadRewarded, "video");
    }
    InputSource& Input() { return InputState::Install(world.world()).source(); }
    // Sends one event and runs one frame, so a test can hold a button down across other steps and
    // play a drag piece by piece.
    void Mouse(RawInput::Kind kind, Vec2 pixel) {
        Input().Push(RawInput::Mouse(kind, {pixel.x, kScreen.height - pixel.y}));
        world.Frames(1);
    }

    // Members are destroyed in reverse order, so the ads and this fixture's handle on the renderer
    // are released before the world.
    test::TestWorld world;
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>(kScreen);
    SimulatedAds ads;
    AdOverlay* overlay = nullptr;
};

// One row of the layout table; the expected rectangle is in output pixels with y down.
struct Anchor {
    AdSize size;
    AdPosition position;
    Rect expected;
};

TEST(AdOverlayLayout, BannersSitAtTheirAnchorsAtTheirSizesInPoints) {
    // At 2 pixels a point a 640x100 pixel banner is 320x50 points, and the 600x500 rectangle is
    // 300x250. Centring gives x = (1280 - 640) / 2 = 320, and the bottom edge gives y = 720 - 100
    // = 620. The portrait case below works the same way at 3 pixels a point: 960 wide, x = (1080 -
    // 960) / 2 = 60, y = 1920 - 150 = 1770.
    const Anchor anchors[] = {
        {AdSize::Banner(), AdPosition::Top, {320, 0, 640, 100}},
        {AdSize::Banner(), AdPosition::Bottom, {320, 620, 640, 100}},
        {AdSize::Banner(), AdPosition::TopLeft, {0, 0, 640, 100}},
        {AdSize::Banner(), AdPosition::TopRight, {640, 0, 640, 100}},
        {AdSize::MediumRectangle(), AdPosition::BottomLeft, {0, 220, 600, 500}},
        {AdSize::MediumRectangle(), AdPosition::BottomRight, {680, 220, 600, 500}},
        {AdSize::MediumRectangle(), AdPosition::Center, {340, 110, 600, 500}},
    };
    for (const Anchor& a : anchors) {
        SCOPED_TRACE(std::string(AdPositionName(a.position)));
        EXPECT_EQ(AdOverlay::BannerRect(kScreen, a.size, a.position), a.expected);
    }
    // A portrait phone of 360x640 points at 3 pixels a point.
    EXPECT_EQ(AdOverlay::BannerRect({1080, 1920}, AdSize::Banner(), AdPosition::Bottom),
              (Rect{60, 1770, 960, 150}));
}

TEST_F(AdOverlayTest, LoadedVisibleBannersAreDrawnAndHiddenOnesAreNot) {
    auto banner = ads.primary->CreateBannerView("bar", AdSize::Banner(), AdPosition::BottomRight);
    auto rect = ads.primary->CreateBannerView("rect", AdSize::MediumRectangle(), AdPosition::Center);
    const Rect bannerAt = AdOverlay::BannerRect(kScreen, AdSize::Banner(), AdPosition::BottomRight);
    const Rect rectAt = AdOverlay::BannerRect(kScreen, AdSize::MediumRectangle(), AdPosition::Center);
    EXPECT_FALSE(Drew(bannerAt)) << "nothing before an ad has loaded";
    banner->LoadAd({});
    rect->LoadAd({});
    // Hidden while its load is still pending: the load goes on, and the later Show draws that ad
    // without a second LoadAd.
    rect->Hide();
    world.Step(0.2);
    EXPECT_TRUE(Drew(bannerAt));
    EXPECT_FALSE(Drew(rectAt));
    rect->Show();
    EXPECT_TRUE(Drew(rectAt));
    // CapturesPointAt takes y up, so y = 10 is just above the bottom edge and falls inside the
    // banner, which covers the lowest 100 pixels.
    EXPECT_TRUE(overlay->CapturesPointAt({bannerAt.x + 10, 10})) << "the banner takes presses";
    EXPECT_FALSE(overlay->CapturesPointAt({10, 700})) << "nothing lies at the top left";
}

TEST_F(AdOverlayTest, AFullScreenAdCoversTheScreenUntilItsCloseButtonIsPressed) {
    auto inter = LoadedInterstitial();
    ASSERT_TRUE(inter);
    int clicks = 0, closes = 0;
    std::mutex m;
    // Raised on the network's thread, hence the lock here and around the final reads.
    inter->events().clicked.Add([&] {
        std::lock_guard lock(m);
        ++clicks;
    });
    inter->events().fullScreenClosed.Add([&] {
        std::lock_guard lock(m);
        ++closes;
    });
    inter->Show();
    const Rect whole{0, 0, 1280, 720};
    EXPECT_TRUE(Drew(whole));
    EXPECT_TRUE(Drew(AdOverlay::CloseButtonRect(kScreen)));
    world.Frames(1);
    EXPECT_TRUE(InputState::Of(world.world()).screenCaptured()) << "the game below gets no input";

    ClickAt({640, 360});  // the ad itself
    // A tap on the ad counts as a click but must leave it up; otherwise the press on the close
    // button below would prove nothing.
    ASSERT_TRUE(ads.screen->busy());
    const Rect close = AdOverlay::CloseButtonRect(kScreen);
    ClickAt({close.x + close.width / 2, close.y + close.height / 2});
    EXPECT_FALSE(ads.screen->busy());
    world.Frames(2);
    std::lock_guard lock(m);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(Drew(whole));
}

TEST_F(AdOverlayTest, WhileAFullScreenAdIsUpTheGameIsInTheBackground) {
    struct PauseProbe : Component {
        // Keeps the whole sequence of calls, so a repeated pause or resume would show up in the
        // final comparison.
        void OnAppPause(bool paused) override { calls.push_back(paused); }
        std::vector<bool> calls;
    };
    auto& probe = world.Create("probe").AddComponent<PauseProbe>();
    auto inter = LoadedInterstitial();
    inter->Show();
    world.Frames(1);
    EXPECT_TRUE(world->appPaused());
    const double gameTime = world->time().time;
    // The ad's countdown runs on while game time is stopped; 4.9 of its 5 seconds leave it just
    // short of closing.
    world.Step(4.9);
    // Exact equality is right for these doubles, because the clock must not have advanced at all.
    EXPECT_EQ(world->time().time, gameTime) << "game time stands still under the ad";
    world.Step(0.1);  // closed at the end of its countdown
    world.Frames(2);
    EXPECT_FALSE(world->appPaused());
    EXPECT_GT(world->time().time, gameTime);
    EXPECT_EQ(probe.calls, (std::vector<bool>{true, false}));
}

// What the game shows below the ads: a button over the middle of the screen and a world object
// under it, each counting what reaches it.
struct GameBelow {
    struct Presses : Component {
        int begun = 0, ended = 0, canceled = 0;
        void OnPressBegin(const PointerEvent&) override { ++begun; }
        void OnPressEnd(const PointerEvent& e) override {
            ++ended;
            // A canceled press also arrives as an end, so it raises both counters: a drag taken
            // away once gives ended 1 and canceled 1.
            canceled += e.phase == PointerPhase::Canceled;
        }
    };
    explicit GameBelow(test::TestWorld& tw) {
        PressRouter::Install(tw.world());
        GameObject& canvas = tw.Create("Canvas");
        canvas.AddComponent<ui::Canvas>();
        GameObject& play = tw.Create("Play", &canvas);
        play.AddComponent<ui::RectTransform>().size = {1500, 300};  // 1000 x 200 pixels
        play.AddComponent<ui::Image>();
        ui::Button& b = play.AddComponent<ui::Button>();
        // The handler captures this, so the object must stay at the same address for as long as
        // the button can be clicked.
        b.clicked().Subscribe([this] { ++clicks; });
        GameObject& pot = tw.Create("Pot");
        pot.transform().SetPosition({5, -4, 0});  // a world object clear of the button
        pot.AddComponent<BoxCollider2D>().size = {3, 2};
        presses = &pot.AddComponent<Presses>();
    }
    int clicks = 0;
    Presses* presses = nullptr;
};

TEST_F(AdOverlayTest, AFullScreenAdOwnsEveryTouchAndTheBackKeyAndTheGameSeesNone) {
    GameBelow game(world);
    // WorldToScreen answers with y up, and the helpers expect y down, so the height is flipped
    // here and flipped back when the event is pushed.
    const Vec2 potPixel = [&] {
        const Vec3 s = Camera::MainView(world.world()).WorldToScreen({5, -4, 0});
        return Vec2{s.x, kScreen.height - s.y};
    }();
    // A drag under way on the pot when the ad comes up is taken away from the game.
    Mouse(RawInput::Kind::Down, potPixel);
    ASSERT_EQ(game.presses->begun, 1);
    // Loading steps the world with the mouse still held, so the press on the pot is in progress
    // when the ad is shown.
    auto inter = LoadedInterstitial();
    int adClicks = 0, closes = 0;
    std::mutex m;
    inter->events().clicked.Add([&] {
        std::lock_guard lock(m);
        ++adClicks;
    });
    inter->events().fullScreenClosed.Add([&] {
        std::lock_guard lock(m);
        ++closes;
    });
    inter->Show();
    world.Frames(1);
    EXPECT_EQ(game.presses->canceled, 1) << "the ad owns the touch from the moment it is up";
    Mouse(RawInput::Kind::Move, {potPixel.x + 40, potPixel.y});
    Mouse(RawInput::Kind::Up, {potPixel.x + 40, potPixel.y});
    // The cancel already ended the press, so the release that follows must not end it a second
    // time.
    EXPECT_EQ(game.presses->ended, 1);

    // A tap on the ad over the button and the pot: the ad is clicked, nothing below is pressed.
    const Vec2 before = InputState::Of(world.world()).primaryPosition();
    ClickAt({640, 360});
    ClickAt(potPixel);
    Mouse(RawInput::Kind::Move, {100, 100});
    // The move to (100, 100) leaves the game's pointer where it was before the taps, so hover
    // effects below the ad cannot react.
    EXPECT_EQ(InputState::Of(world.world()).primaryPosition(), before) << "no hover either";
    EXPECT_EQ(game.clicks, 0);
    EXPECT_EQ(game.presses->begun, 1);
    {
        std::lock_guard lock(m);
        // Both taps landed on the ad: the one over the button and the one over the pot.
        EXPECT_EQ(adClicks, 2);
    }

    // The back key closes an interstitial, and the game does not hear it.
    InputSource& input = Input();
    input.Push(RawInput::Of(RawInput::Kind::BackDown));
    input.Push(RawInput::Of(RawInput::Kind::BackUp));
    world.Frames(1);
    // The ad consumes the key in the same frame that closes it, so one press cannot also act as
    // "back" in the game.
    EXPECT_FALSE(InputState::Of(world.world()).backKeyReleased());
    EXPECT_FALSE(ads.screen->busy());
    world.Frames(2);
    {
        std::lock_guard lock(m);
        EXPECT_EQ(closes, 1);
    }
    // The ad gone, the game has its input back.
    ClickAt({640, 360});
    EXPECT_EQ(game.clicks, 1);
}

TEST_F(AdOverlayTest, TheBackKeyDoesNotSkipARewardedVideo) {
    auto video = LoadedRewarded();
    ASSERT_TRUE(video);
    video->Show([](const Reward&) {});
    world.Frames(1);
    InputSource& input = Input();
    input.Push(RawInput::Of(RawInput::Kind::BackDown));
    input.Push(RawInput::Of(RawInput::Kind::BackUp));
    world.Frames(1);
    EXPECT_TRUE(ads.screen->busy()) << "a phone does not skip a rewarded video on the back key";
    EXPECT_FALSE(InputState::Of(world.world()).backKeyReleased());
}

TEST_F(AdOverlayTest, APressThatBeginsOnABannerIsTheBannersOwn) {
    GameBelow game(world);
    auto banner = ads.primary->CreateBannerView("bar", AdSize::MediumRectangle(), AdPosition::Center);
    int bannerClicks = 0;
    std::mutex m;
    banner->events().clicked.Add([&] {
        std::lock_guard lock(m);
        ++bannerClicks;
    });
    banner->LoadAd({});
    world.Step(0.2);
    ClickAt({640, 360});  // the rectangle lies over the button
    EXPECT_EQ(game.clicks, 0);
    // The button spans x 140 to 1140 and the rectangle 340 to 940, so x = 200 hits the button
    // alone.
    ClickAt({200, 360});  // the button beside the rectangle
    EXPECT_EQ(game.clicks, 1);
    std::lock_guard lock(m);
    EXPECT_EQ(bannerClicks, 1);
}

}  // namespace
}  // namespace ws
