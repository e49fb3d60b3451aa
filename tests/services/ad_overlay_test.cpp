// Test ads in the window: where banners and full-screen ads are drawn, and the close button.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/input/input_state.h"
#include "platform/render/recording_renderer.h"
#include "platform/render/render_system.h"
#include "platform/services/ads/ad_overlay.h"
#include "platform/services/ads/simulated_ads.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

constexpr PixelSize kScreen{1280, 720};  // 2 pixels a point: the shorter side is 360 points

class AdOverlayTest : public ::testing::Test {
protected:
    AdOverlayTest() {
        std::string error;
        auto config = ParseAdsConfig(
            R"({"primary": {"formats": {"banner": {"loadLatency": 0.1}, "mediumRectangle": {"loadLatency": 0.1},
                "interstitial": {"loadLatency": 0.1, "countdown": 5}}}})",
            "test", &error);
        EXPECT_TRUE(config) << error;
        ads = InstallSimulatedAds(world.world(), *config);
        world->Provide<Renderer>(renderer);
        Camera::SetScreen(world.world(), {kScreen.width, kScreen.height});  // input pixels are output pixels
        world->AddSystem(std::make_unique<RenderSystem>());
        InputState::Install(world.world());
        overlay = &AdOverlay::Install(world.world());
    }

    // Each quad the frame drew, as its bounding rectangle.
    std::vector<Rect> DrawnRects() {
        const std::vector<Vertex> v = renderer->Triangles();
        std::vector<Rect> out;
        for (size_t i = 0; i + 6 <= v.size(); i += 6) {
            float x0 = v[i].position.x, x1 = x0, y0 = v[i].position.y, y1 = y0;
            for (size_t j = i; j < i + 6; ++j) {
                x0 = std::min(x0, v[j].position.x), x1 = std::max(x1, v[j].position.x);
                y0 = std::min(y0, v[j].position.y), y1 = std::max(y1, v[j].position.y);
            }
            out.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        return out;
    }
    bool Drew(const Rect& r) {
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
        const Vec2 screen{pixel.x, kScreen.height - pixel.y};
        InputSource& input = InputState::Install(world.world()).source();
        input.Push(RawInput::Mouse(RawInput::Kind::Down, screen));
        input.Push(RawInput::Mouse(RawInput::Kind::Up, screen));
        world.Frames(3);
    }
    std::shared_ptr<InterstitialAd> LoadedInterstitial() {
        std::shared_ptr<InterstitialAd> held;
        std::mutex m;
        ads.primary->LoadInterstitial("inter", {},
                                      [&](std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError>) {
                                          std::lock_guard lock(m);
                                          held = std::move(ad);
                                      });
        world.Step(0.2);
        std::lock_guard lock(m);
        return held;
    }

    test::TestWorld world;
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>(kScreen);
    SimulatedAds ads;
    AdOverlay* overlay = nullptr;
};

struct Anchor {
    AdSize size;
    AdPosition position;
    Rect expected;
};

TEST(AdOverlayLayout, BannersSitAtTheirAnchorsAtTheirSizesInPoints) {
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
    rect->Hide();
    world.Step(0.2);
    EXPECT_TRUE(Drew(bannerAt));
    EXPECT_FALSE(Drew(rectAt));
    rect->Show();
    EXPECT_TRUE(Drew(rectAt));
    EXPECT_NE(EventSystem::Of(world.world()).ElementAt({bannerAt.x + 10, 10}), nullptr)
        << "the banner takes presses";
}

TEST_F(AdOverlayTest, AFullScreenAdCoversTheScreenUntilItsCloseButtonIsPressed) {
    auto inter = LoadedInterstitial();
    ASSERT_TRUE(inter);
    int clicks = 0, closes = 0;
    std::mutex m;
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
    EXPECT_NE(EventSystem::Of(world.world()).ElementAt({640, 360}), nullptr)
        << "the game below gets no presses";

    ClickAt({640, 360});  // the ad itself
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
        void OnAppPause(bool paused) override { calls.push_back(paused); }
        std::vector<bool> calls;
    };
    auto& probe = world.Create("probe").AddComponent<PauseProbe>();
    auto inter = LoadedInterstitial();
    inter->Show();
    world.Frames(1);
    EXPECT_TRUE(world->appPaused());
    world.Step(5);  // closed at the end of its countdown
    world.Frames(1);
    EXPECT_FALSE(world->appPaused());
    EXPECT_EQ(probe.calls, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace ws
