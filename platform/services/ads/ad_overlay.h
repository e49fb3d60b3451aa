#pragma once
// Test ads in the window. Banners are drawn as "Test Ad" bars at their anchors and sizes
// (320x50 and 300x250 points, scaled as on a phone whose shorter side is 360 points); a
// full-screen ad covers the screen with its countdown and a close button. The overlay is the
// presenter of the simulated networks' AdScreen: the close button closes the ad, a tap elsewhere
// on it is a click, and a tap on a banner clicks the banner.
//
// As on a phone, an ad owns the input that falls on it (input_capture.h): while a full-screen ad
// is up every press, drag, hover and the back key are its own, and a press that begins on a
// banner is the banner's; the game below sees none of it, interface and world alike. The back key
// closes a full-screen ad where the ad allows it: at once for an interstitial or an app-open ad,
// once the countdown is over for a rewarded one.
//
// The banners report the screen they take (safe_area.h), so every screen lays its interface out
// in what is left. While the app holds the screen for a page of its own (the consent form, see
// AdScreen::Hold) no banner is drawn, takes a press or takes room.
//
//   InstallSimulatedAds(world, config);
//   AdOverlay::Install(world);  // after the render system is in place

#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/input/input_capture.h"
#include "platform/engine/safe_area.h"
#include "platform/render/render_system.h"
#include "platform/services/ads/ad_screen.h"

namespace ws {

class AdOverlay final : public Component,
                        public ScreenPass,
                        public FullScreenAdPresenter,
                        public InputCapture,
                        public ScreenCover {
public:
    // On an object of its own that survives scene loads.
    static AdOverlay& Install(World& world);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    int screenOrder() const override { return 5000; }  // over the game's interface
    void DrawScreen(World& world, DrawContext& context) override;
    void Present(const std::shared_ptr<ShownAd>& ad) override { shown_ = ad; }

    bool CapturesScreen() override { return OnScreen() != nullptr; }
    bool CapturesPointAt(Vec2 screenPoint) override { return HitAt(screenPoint).target != Target::None; }
    void OnCapturedPointer(const PointerEvent& pointer) override;
    void OnCapturedBackKey() override;
    void CoveredRects(ScreenSize screen, std::vector<Rect>& out) override;

    // A press released at a screen point (pixels, origin bottom-left, y up; where it went down
    // too): closes or clicks the full-screen ad, or clicks a banner. False when nothing is there.
    bool Press(Vec2 screenPoint);

    // --- layout, in output pixels (origin top-left, y down) ---
    static float PixelsPerPoint(PixelSize screen);
    static Rect BannerRect(PixelSize screen, AdSize size, AdPosition position);
    static Rect CloseButtonRect(PixelSize screen);
    // The size the overlay lays out for: the renderer's output, else the screen's.
    PixelSize LayoutSize() const;
    // Where a point of the layout lies for input (screen pixels, origin bottom-left, y up), so
    // that a press can be aimed at what the overlay draws.
    Vec2 ScreenPointOf(Vec2 layoutPoint) const;

private:
    enum class Target { None, Close, FullScreen, Banner };
    struct Hit {
        Target target = Target::None;
        uint64_t banner = 0;
        bool operator==(const Hit&) const = default;
    };
    Hit HitAt(Vec2 screenPoint);
    Vec2 LayoutPointOf(Vec2 screenPoint) const;
    Vec2 LayoutPerScreenPixel() const;
    std::shared_ptr<ShownAd> OnScreen();
    // The banners on screen now, each with where it lies; none while the screen is held.
    std::vector<std::pair<uint64_t, Rect>> Banners(PixelSize screen);
    void DrawFullScreen(DrawContext& context, PixelSize screen, const ShownAd& ad);

    std::shared_ptr<ShownAd> shown_;
    Hit pressed_;
    int pressedFinger_ = 0;
    bool passAdded_ = false;
};

}  // namespace ws
