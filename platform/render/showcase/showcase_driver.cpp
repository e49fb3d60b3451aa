/*
 * Drives a demo scene from two entry points. The first frame notes the start time, starts the
 * bar's fill, subscribes to the button, saves the line's rest points and swaps the card's texture
 * for a paintable copy. Each update then works from that saved state: it refreshes the label,
 * paints and uploads more stamps, sways the line and takes one screen capture. Every reference is
 * tested before use, so a scene may leave any of them out.
 */
#include "platform/render/showcase/showcase_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
constexpr int kStampsTotal = 240;  // the whole swirl
constexpr int kBrush = 9;          // disc radius, texture pixels
constexpr uint8_t kSauce[3] = {0xc0, 0x39, 0x2b};
}  // namespace

void ShowcaseDriver::Describe(TypeInfo<ShowcaseDriver>& t) {
    t.Field("bar", &ShowcaseDriver::bar);
    t.Field("barLabel", &ShowcaseDriver::barLabel);
    t.Field("counter", &ShowcaseDriver::counter);
    t.Field("cook", &ShowcaseDriver::cook);
    t.Field("confetti", &ShowcaseDriver::confetti);
    t.Field("card", &ShowcaseDriver::card);
    t.Field("snapshot", &ShowcaseDriver::snapshot);
    t.Field("sauce", &ShowcaseDriver::sauce);
    t.Field("fillSeconds", &ShowcaseDriver::fillSeconds);
    t.Field("captureAt", &ShowcaseDriver::captureAt);
    t.Field("captureCentre", &ShowcaseDriver::captureCentre);
    t.Field("captureSize", &ShowcaseDriver::captureSize);
    t.Method("Cook", &ShowcaseDriver::Cook);
}

void ShowcaseDriver::Cook(const std::string& dish) {
    ++dishes_;
    if (counter) counter->SetText("Dishes cooked: " + std::to_string(dishes_) + " (" + dish + ")");
}

void ShowcaseDriver::OnFirstFrame() {
    started_ = static_cast<float>(world().time().time);
    if (bar) {
        bar->SetFillAmount(0);
        ui::FillTo(*bar, 1, fillSeconds).SetEase(Ease::Linear).Loops(-1);
    }
    // Code can listen to a button as well as scene data binding it.
    if (cook && confetti) {
        // The handler keeps its own copy of the reference instead of `this`, and tests it at each
        // click.
        Ref<ParticleSystem> burst = confetti;
        cook->clicked().Subscribe([burst] {
            if (burst) burst->Emit(40);
        });
    }
    if (sauce) sauceRest_ = sauce->points;
    // The card's own picture, read back so it can be painted on.
    if (card) {
        const TexturePtr original = card->material().GetTexture(Material::kMainTexture);
        // Each step depends on the one before. If reading or creating fails, the card keeps its
        // own texture and Update finds no canvas to paint on.
        if (original && RawTexture::Read(world(), *original, pixels_) && canvas_.Create(world(), original->size())) {
            canvas_.Upload(pixels_);
            card->material().SetTexture(Material::kMainTexture, canvas_.texture());
        }
    }
}

void ShowcaseDriver::PaintStamps(int count) {
    const PixelSize s = canvas_.size();
    // The running total lives in stamps_, so each call resumes where the last stopped; at 4 a
    // frame the 240 stamps take 60 frames, however long those last.
    for (int i = 0; i < count && stamps_ < kStampsTotal; ++i, ++stamps_) {
        // A loose spiral over the lower half of the card, in texture pixels from its bottom-left.
        const float t = static_cast<float>(stamps_) / kStampsTotal;
        // The angle reaches nearly 4.2 pi, a little over two turns, while the radius grows from 8%
        // to almost 30% of the height: 16 to nearly 60 pixels on a card 200 high.
        const float a = t * 4.2f * kPi;
        const float r = (0.08f + 0.22f * t) * static_cast<float>(s.height);
        const int cx = static_cast<int>(s.width * 0.68f + std::cos(a) * r * 1.35f);
        const int cy = static_cast<int>(s.height * 0.42f + std::sin(a) * r);
        for (int dy = -kBrush; dy <= kBrush; ++dy)
            for (int dx = -kBrush; dx <= kBrush; ++dx) {
                const int x = cx + dx, y = cy + dy;
                // The bounds are tested before the index is formed, since a disc may hang over the
                // edge.
                if (dx * dx + dy * dy > kBrush * kBrush || x < 0 || y < 0 || x >= s.width || y >= s.height) continue;
                uint8_t* p = &pixels_[static_cast<size_t>(x + y * s.width) * 4];
                if (p[3] == 0) continue;  // only on the card
                // One part old colour to three parts sauce, with alpha left alone: an old 100
                // under a sauce value of 200 becomes (100 + 600) / 4 = 175.
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] + 3 * kSauce[c]) / 4);
            }
    }
}

void ShowcaseDriver::Update() {
    const float now = static_cast<float>(world().time().time) - started_;
    if (bar && barLabel)
        barLabel->SetText("Cooking " + std::to_string(static_cast<int>(std::lround(bar->fillAmount * 100))) + "%");

    if (canvas_ && stamps_ < kStampsTotal) {
        PaintStamps(4);
        canvas_.Upload(pixels_);  // the whole buffer, once a frame at most
    }

    // If the line's point count has changed since the first frame, the sway stops rather than
    // index past either list.
    if (sauce && sauceRest_.size() == sauce->points.size()) {
        for (size_t i = 0; i < sauceRest_.size(); ++i) {
            const float phase = now * 2.2f + static_cast<float>(i) * 0.5f;
            // Offsets start from the rest points, not last frame's, so the line never drifts.
            sauce->points[i] = sauceRest_[i] + Vec3{0, std::sin(phase) * 0.12f, 0};
        }
    }

    if (!captured_ && snapshot && now >= captureAt) {
        // Set before the attempt, so a failed capture is not tried again.
        captured_ = true;
        const CameraView view = Camera::MainView(world());
        // With the default fields the corners are world points (-7.7, -2.6) and (-1.3, 1.4).
        const Vec3 lo = view.WorldToScreen({captureCentre.x - captureSize.x * 0.5f, captureCentre.y - captureSize.y * 0.5f, 0});
        const Vec3 hi = view.WorldToScreen({captureCentre.x + captureSize.x * 0.5f, captureCentre.y + captureSize.y * 0.5f, 0});
        const PixelRect rect{static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x - lo.x),
                             static_cast<int>(hi.y - lo.y)};
        if (TexturePtr shot = CaptureScreen(world(), rect)) snapshot->SetTexture(std::move(shot));
    }
}

}  // namespace ws
