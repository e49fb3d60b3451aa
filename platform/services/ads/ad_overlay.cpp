/*
 * Draws simulated test ads, banners and one full-screen ad, as a pass over the finished screen,
 * and handles the presses meant for them. Enabling the component hooks it up as ad presenter,
 * input capture, safe-area cover and screen pass, and disabling it undoes each hook. A press goes
 * from OnCapturedPointer through HitAt to Press, which closes or clicks the ad in shown_ or clicks
 * a banner of the simulated network. Drawing, hit testing and the covered areas take their
 * rectangles from the same static layout functions, so a change to the layout reaches all three.
 */
#include "platform/services/ads/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/world.h"
#include "platform/render/fonts.h"
#include "platform/services/ads/simulated_primary_network.h"

namespace ws {

namespace {

constexpr float kPhonePoints = 360;  // the shorter side of a typical phone, in points
constexpr Color kBannerFill{0.96f, 0.96f, 0.94f, 1};
constexpr Color kBannerEdge{0.35f, 0.35f, 0.38f, 1};
constexpr Color kBadge{0.98f, 0.80f, 0.20f, 1};
constexpr Color kInk{0.15f, 0.15f, 0.18f, 1};
constexpr Color kShade{0.05f, 0.05f, 0.08f, 0.92f};
constexpr Color kPanel{0.22f, 0.24f, 0.30f, 1};
constexpr Color kPaper{1, 1, 1, 1};
constexpr Color kBarBack{1, 1, 1, 0.25f};

// A null texture makes the quad flat colour. The corners must run top-left, top-right,
// bottom-right, bottom-left, the order DrawList expects.
void Fill(DrawList& list, const Rect& r, Color color) {
    const Rgba8 c = ToRgba8(color);
    const Vertex corners[4] = {{{r.x, r.y}, c, {0, 0}},
                               {{r.x + r.width, r.y}, c, {1, 0}},
                               {{r.x + r.width, r.y + r.height}, c, {1, 1}},
                               {{r.x, r.y + r.height}, c, {0, 1}}};
    list.AddQuad(nullptr, corners);
}

// The four bars lie inside r, so an outline never widens the area that HitAt tests. They overlap
// at the corners, where a translucent colour would be laid down twice; the colours passed here are
// opaque.
void Outline(DrawList& list, const Rect& r, float t, Color color) {
    Fill(list, {r.x, r.y, r.width, t}, color);
    Fill(list, {r.x, r.y + r.height - t, r.width, t}, color);
    Fill(list, {r.x, r.y, t, r.height}, color);
    Fill(list, {r.x + r.width - t, r.y, t, r.height}, color);
}

// Text centred on a point; nothing without a font backend.
void Label(DrawContext& context, std::string_view text, float pixels, Color color, Vec2 center) {
    if (!context.fonts || text.empty()) return;
    TextStyle style;
    // Text never goes below 8 pixels, so on a very small output a label can outgrow the box it is
    // centred in.
    style.pixelSize = std::max(8, static_cast<int>(std::lround(pixels)));
    style.color = color;
    const Vec2 size = context.fonts->Measure(text, style);
    TextPlacement at;
    // Measured text rarely has an even size, so the origin is rounded to keep glyphs on whole
    // pixels.
    at.origin = {std::round(center.x - size.x / 2), std::round(center.y - size.y / 2)};
    context.fonts->Draw(context.renderer, context.list, text, style, at);
}

std::string_view FormatTitle(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Rewarded:
            return "Rewarded video";
        case AdFormat::RewardedInterstitial:
            return "Rewarded interstitial";
        case AdFormat::AppOpen:
            return "App open";
        case AdFormat::MediumRectangle:
            return "Medium rectangle";
        case AdFormat::Banner:
            return "Banner";
    }
    // Reached just for a value outside the enumerators; Label draws nothing for the empty string.
    return "";
}

// k is output pixels per point, while r is already in output pixels and may have been cut to the
// screen, so each height is the smaller of a share of r and a size in points. A 320x50 banner at k
// = 3 is 150 pixels high: the badge takes min(60, 42) = 42 and the caption min(48, 54) = 48. The
// caption's text gives the size in points, not pixels.
void DrawBanner(DrawContext& context, const Rect& r, AdSize size, float k) {
    DrawList& list = context.list;
    Fill(list, r, kBannerFill);
    Outline(list, r, std::max(1.0f, k), kBannerEdge);
    const float badge = std::min(r.height * 0.4f, 14 * k);
    Fill(list, {r.x + 2 * k, r.y + 2 * k, badge * 3.2f, badge}, kBadge);
    Label(context, "Test Ad", badge * 0.75f, kInk, {r.x + 2 * k + badge * 1.6f, r.y + 2 * k + badge / 2});
    const std::string caption =
        std::string(size == AdSize::MediumRectangle() ? "Medium rectangle " : "Banner ") +
        std::to_string(size.width) + "x" + std::to_string(size.height);
    Label(context, caption, std::min(r.height * 0.32f, 18 * k), kInk,
          {r.x + r.width / 2, r.y + r.height * 0.58f});
}

}  // namespace

AdOverlay& AdOverlay::Install(World& world) {
    GameObject& object = world.CreateObject("TestAds");
    object.DontDestroyOnLoad();
    return object.AddComponent<AdOverlay>();
}

// Only the render system is looked for again in Update, so the AdScreen service has to exist
// before this runs for the overlay to become its presenter.
void AdOverlay::OnEnable() {
    if (auto* screen = world().Service<AdScreen>()) screen->SetPresenter(this);
    InputState::Install(world()).SetCapture(this);
    SafeArea::Of(world()).AddCover(*this);
    if (auto* render = world().FindSystem<RenderSystem>()) {
        render->AddScreenPass(this);
        passAdded_ = true;
    }
}

// The presenter is cleared only while it is still this object, so one that took over in the
// meantime stays. Resetting passAdded_ lets a later enable add the pass again.
void AdOverlay::OnDisable() {
    if (auto* screen = world().Service<AdScreen>(); screen && screen->presenter() == this)
        screen->SetPresenter(nullptr);
    if (auto* input = world().FindSystem<InputState>()) input->SetCapture(nullptr);
    if (auto* safe = SafeArea::Find(world())) safe->RemoveCover(*this);
    if (auto* render = world().FindSystem<RenderSystem>()) render->RemoveScreenPass(this);
    passAdded_ = false;
}

// The shorter side is used so that turning the device keeps the scale: 1080x1920 and 1920x1080
// both give 3. An empty screen gives 1 rather than a scale of zero.
float AdOverlay::PixelsPerPoint(PixelSize screen) {
    const int shorter = std::min(screen.width, screen.height);
    return shorter > 0 ? static_cast<float>(shorter) / kPhonePoints : 1;
}

// Works in output pixels with y down. Clamping w and h to the screen keeps the left and top edges
// from going negative. A 320x50 banner at Bottom on 1080x1920 has k = 3, so it is 960x150 at x =
// 60, y = 1770. An unknown position falls through to the bottom middle.
Rect AdOverlay::BannerRect(PixelSize screen, AdSize size, AdPosition position) {
    const float k = PixelsPerPoint(screen);
    const float W = static_cast<float>(screen.width), H = static_cast<float>(screen.height);
    const float w = std::min(W, size.width * k), h = std::min(H, size.height * k);
    const float left = 0, middle = std::round((W - w) / 2), right = W - w;
    const float top = 0, centre = std::round((H - h) / 2), bottom = H - h;
    switch (position) {
        case AdPosition::Top:
            return {middle, top, w, h};
        case AdPosition::Bottom:
            return {middle, bottom, w, h};
        case AdPosition::TopLeft:
            return {left, top, w, h};
        case AdPosition::TopRight:
            return {right, top, w, h};
        case AdPosition::BottomLeft:
            return {left, bottom, w, h};
        case AdPosition::BottomRight:
            return {right, bottom, w, h};
        case AdPosition::Center:
            return {middle, centre, w, h};
    }
    return {middle, bottom, w, h};
}

// On a screen 1080 wide and 1920 high the button is 96 pixels square with a margin of 36, so its
// left edge is at 948.
Rect AdOverlay::CloseButtonRect(PixelSize screen) {
    const float k = PixelsPerPoint(screen);
    const float size = 32 * k, margin = 12 * k;
    return {static_cast<float>(screen.width) - margin - size, margin, size, size};
}

// Input must be tested against the size DrawScreen lays out for, so the renderer's output size
// comes first; the camera's screen and then a fixed size serve when there is no renderer.
PixelSize AdOverlay::LayoutSize() const {
    if (const Renderer* r = world().Service<Renderer>()) return r->OutputSize();
    const ScreenSize s = Camera::Screen(world());
    return s.width > 0 && s.height > 0 ? PixelSize{s.width, s.height} : PixelSize{1280, 720};
}

// A closed ad is dropped here, on the next look, not at the moment it closes. Callers that keep
// the returned pointer hold the ad alive while they use it.
std::shared_ptr<ShownAd> AdOverlay::OnScreen() {
    if (shown_ && shown_->closed()) shown_.reset();
    return shown_;
}

// Held banners are neither hit nor reported as covering anything, matching the same check in
// DrawScreen. The order is the drawing order, which HitAt relies on.
std::vector<std::pair<uint64_t, Rect>> AdOverlay::Banners(PixelSize screen) {
    std::vector<std::pair<uint64_t, Rect>> out;
    auto* primary = world().Service<SimulatedPrimaryNetwork>();
    const AdScreen* adScreen = world().Service<AdScreen>();
    if (!primary || (adScreen && adScreen->held())) return out;
    for (const auto& b : primary->VisibleBanners()) out.emplace_back(b.id, BannerRect(screen, b.size, b.position));
    return out;
}

// Laid out for the size passed in, not LayoutSize, so the rectangles are in that screen's pixels
// with y down.
void AdOverlay::CoveredRects(ScreenSize screen, std::vector<Rect>& out) {
    for (const auto& [id, rect] : Banners({screen.width, screen.height})) out.push_back(rect);
}

// Input comes in screen pixels, y up; the layout is in output pixels, y down.
Vec2 AdOverlay::LayoutPerScreenPixel() const {
    const PixelSize layout = LayoutSize();
    const ScreenSize s = Camera::Screen(world());
    return {s.width > 0 ? static_cast<float>(layout.width) / static_cast<float>(s.width) : 1,
            s.height > 0 ? static_cast<float>(layout.height) / static_cast<float>(s.height) : 1};
}

// With a layout 2400 high over a screen 1200 high the factor is 2, so a screen y of 100 becomes
// 2400 - 200 = 2200. ScreenPointOf is the inverse and must change along with this.
Vec2 AdOverlay::LayoutPointOf(Vec2 screenPoint) const {
    const Vec2 k = LayoutPerScreenPixel();
    return {screenPoint.x * k.x, static_cast<float>(LayoutSize().height) - screenPoint.y * k.y};
}

Vec2 AdOverlay::ScreenPointOf(Vec2 layoutPoint) const {
    const Vec2 k = LayoutPerScreenPixel();
    return {layoutPoint.x / k.x, (static_cast<float>(LayoutSize().height) - layoutPoint.y) / k.y};
}

AdOverlay::Hit AdOverlay::HitAt(Vec2 screenPoint) {
    const PixelSize layout = LayoutSize();
    const Vec2 p = LayoutPointOf(screenPoint);
    // A full-screen ad takes every point, so banners beneath it cannot be pressed.
    if (OnScreen()) return {CloseButtonRect(layout).Contains(p) ? Target::Close : Target::FullScreen, 0};
    const auto banners = Banners(layout);
    // Searched backwards because later banners are drawn on top.
    for (auto it = banners.rbegin(); it != banners.rend(); ++it)
        if (it->second.Contains(p)) return {Target::Banner, it->first};
    return {};
}

// Returns whether an ad took the press. shown_ is used unchecked because HitAt yields Close or
// FullScreen only after OnScreen has found an open ad.
bool AdOverlay::Press(Vec2 screenPoint) {
    const Hit hit = HitAt(screenPoint);
    switch (hit.target) {
        case Target::Close:
            shown_->Close();
            return true;
        case Target::FullScreen:
            shown_->Click();
            return true;
        case Target::Banner:
            if (auto* primary = world().Service<SimulatedPrimaryNetwork>()) primary->ClickBanner(hit.banner);
            return true;
        case Target::None:
            return false;
    }
    return false;
}

void AdOverlay::Update() {
    if (passAdded_) return;
    // The render system may arrive after the overlay (a backend attached later).
    if (auto* render = world().FindSystem<RenderSystem>()) {
        render->AddScreenPass(this);
        passAdded_ = true;
    }
}

// A press acts when it is released where it went down, like a button.
void AdOverlay::OnCapturedPointer(const PointerEvent& pointer) {
    if (pointer.phase == PointerPhase::Began) {
        // The latest finger down owns the press; an earlier finger's release is then ignored.
        pressed_ = HitAt(pointer.position);
        pressedFinger_ = pointer.fingerId;
        return;
    }
    if (!pointer.ended() || pointer.fingerId != pressedFinger_) return;
    // The target is worked out afresh on release, so an ad that opened or closed in between does
    // not receive a press begun on something else. An end in any other phase just clears the
    // press.
    if (pointer.phase == PointerPhase::Ended && pressed_.target != Target::None && HitAt(pointer.position) == pressed_)
        Press(pointer.position);
    pressed_ = {};
}

void AdOverlay::OnCapturedBackKey() {
    const std::shared_ptr<ShownAd> ad = OnScreen();
    // A rewarded ad ignores the back key until its countdown is over; other formats close at once.
    if (ad && (!ad->info().rewarded || ad->countdownOver())) ad->Close();
}

void AdOverlay::DrawScreen(World& w, DrawContext& context) {
    const PixelSize screen = context.renderer.OutputSize();
    const float k = PixelsPerPoint(screen);
    if (auto* primary = w.Service<SimulatedPrimaryNetwork>()) {
        const AdScreen* adScreen = w.Service<AdScreen>();
        if (!adScreen || !adScreen->held())
            for (const auto& b : primary->VisibleBanners())
                DrawBanner(context, BannerRect(screen, b.size, b.position), b.size, k);
    }
    // Drawn after the banners so that its shade covers them.
    if (auto ad = OnScreen()) DrawFullScreen(context, screen, *ad);
}

void AdOverlay::DrawFullScreen(DrawContext& context, PixelSize screen, const ShownAd& ad) {
    DrawList& list = context.list;
    const float k = PixelsPerPoint(screen);
    const float W = static_cast<float>(screen.width), H = static_cast<float>(screen.height);
    Fill(list, {0, 0, W, H}, kShade);

    const float pw = std::min(W * 0.8f, 300 * k), ph = std::min(H * 0.7f, 220 * k);
    const Rect panel{std::round((W - pw) / 2), std::round((H - ph) / 2), pw, ph};
    Fill(list, panel, kPanel);
    Outline(list, panel, std::max(1.0f, 2 * k), kBadge);
    const float cx = panel.x + pw / 2;
    Label(context, "Test Ad", 28 * k, kBadge, {cx, panel.y + ph * 0.2f});
    Label(context, FormatTitle(ad.info().format), 16 * k, kPaper, {cx, panel.y + ph * 0.42f});

    const double remaining = ad.remainingSeconds();
    // Rounded up, so 4.2 s reads as 5 and the text never shows 0 while time remains.
    const int seconds = static_cast<int>(std::ceil(remaining));
    std::string line;
    if (ad.info().rewarded)
        line = remaining > 0 ? "Reward in " + std::to_string(seconds) + " s" : "Reward earned";
    else if (remaining > 0)
        line = "Closes in " + std::to_string(seconds) + " s";
    // Once a non-rewarded ad's countdown ends the line is empty and nothing is drawn.
    Label(context, line, 14 * k, kPaper, {cx, panel.y + ph * 0.62f});

    // The countdown as a bar that empties.
    const float bw = pw * 0.8f, bh = 6 * k;
    const Rect bar{cx - bw / 2, panel.y + ph * 0.8f, bw, bh};
    Fill(list, bar, kBarBack);
    const double total = ad.info().countdownSeconds;
    // With 7.5 s left of 30 the bar is a quarter full. A total of zero gives an empty bar instead
    // of a division by zero.
    const float left = total > 0 ? static_cast<float>(std::clamp(remaining / total, 0.0, 1.0)) : 0;
    Fill(list, {bar.x, bar.y, bw * left, bh}, kBadge);

    // The same rectangle HitAt tests, so the visible button is exactly the area that closes the
    // ad.
    const Rect close = CloseButtonRect(screen);
    Fill(list, close, kPaper);
    Outline(list, close, std::max(1.0f, k), kInk);
    Label(context, "X", close.height * 0.6f, kInk, {close.x + close.width / 2, close.y + close.height / 2});
}

}  // namespace ws
