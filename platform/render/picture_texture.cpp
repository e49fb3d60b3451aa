#include "platform/render/picture_texture.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "platform/render/animator.h"
#include "platform/render/drawable.h"
#include "platform/render/image_library.h"

namespace ws {

namespace {
constexpr int kSteadyFrames = 3;        // a drawn size this many frames alike holds still
constexpr float kTooSmall = 1.2f;       // drawn this much larger than its raster: ask for another
constexpr float kMostGrowth = 16;       // never a raster more than this larger than it is drawn
constexpr int kDeepest = 16;            // parents looked at for animations
constexpr float kMostlyShown = 0.7f;    // a picture showing this share of its area is kept whole
constexpr int kCropStep = 16;           // a kept part is rounded out to this many pixels

// The part of a picture at `size` to keep when `shown` of it is on screen: empty for all of it.
PixelRect CropFor(PixelSize size, const Rect& shown) {
    if (shown.width * shown.height >= kMostlyShown) return {};
    auto down = [](float v, int side) { return std::clamp(static_cast<int>(std::floor(v * side / kCropStep)) * kCropStep, 0, side); };
    auto up = [](float v, int side) { return std::clamp(static_cast<int>(std::ceil(v * side / kCropStep)) * kCropStep, 0, side); };
    const int x0 = down(shown.x, size.width), x1 = up(shown.x + shown.width, size.width);
    const int y0 = down(shown.y, size.height), y1 = up(shown.y + shown.height, size.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Holds(const PixelRect& held, PixelSize size, const Rect& shown) {
    const float x0 = shown.x * size.width, x1 = (shown.x + shown.width) * size.width;
    const float y0 = shown.y * size.height, y1 = (shown.y + shown.height) * size.height;
    return x0 >= held.x - 0.01f && y0 >= held.y - 0.01f && x1 <= held.x + held.width + 0.01f &&
           y1 <= held.y + held.height + 0.01f;
}

// The object and its parents, nearest first, at most kDeepest of them; their count.
int ChainOf(const GameObject& object, const GameObject* (&chain)[kDeepest]) {
    int n = 0;
    for (const Transform* t = &object.transform(); t && n < kDeepest; t = t->parent()) chain[n++] = &t->gameObject();
    return n;
}

PixelSize Whole(Vec2 pixels) {
    return {std::max(1, static_cast<int>(std::ceil(pixels.x - 0.01f))),
            std::max(1, static_cast<int>(std::ceil(pixels.y - 0.01f)))};
}
}  // namespace

void PictureTexture::Reset() {
    texture_.reset();
    path_.clear();
    lastWanted_ = {};
    made_ = {};
    held_ = {};
    outgrown_ = 0;
    outgrownFor_ = {};
    lastFrame_ = ~uint64_t{0};
    steady_ = 0;
    failed_ = false;
}

float PictureTexture::GrowthAhead(const GameObject& object) {
    const GameObject* chain[kDeepest];
    const int n = ChainOf(object, chain);
    float growth = 1;
    for (int i = 0; i < n; ++i) {
        const GameObject& o = *chain[i];
        Vec3 ahead = o.world().tweens().ScaleAhead(o);
        for (int j = i; j < n; ++j)  // an animator on it or above it may animate it by path
            if (const Animator* a = chain[j]->GetComponent<Animator>()) {
                const Vec3 v = a->ScaleAhead(o);
                ahead = {std::max(ahead.x, v.x), std::max(ahead.y, v.y), std::max(ahead.z, v.z)};
            }
        const Vec3 now = o.transform().localScale();
        auto grows = [](float to, float at) { return at != 0 ? to / std::abs(at) : 1.0f; };
        growth *= std::max({1.0f, grows(ahead.x, now.x), grows(ahead.y, now.y)});
    }
    return std::min(growth, kMostGrowth);
}

bool PictureTexture::TurnsAhead(const GameObject& object) {
    const GameObject* chain[kDeepest];
    const int n = ChainOf(object, chain);
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j)  // an animator on it or above it may turn it by path
            if (const Animator* a = chain[j]->GetComponent<Animator>(); a && a->TurnsAhead(*chain[i])) return true;
    return false;
}

Rect PictureTexture::heldPart() const {
    if (held_.width <= 0 || made_.width <= 0 || made_.height <= 0) return {0, 0, 1, 1};
    const auto w = static_cast<float>(made_.width), h = static_cast<float>(made_.height);
    return {held_.x / w, held_.y / h, held_.width / w, held_.height / h};
}

const Texture* PictureTexture::Get(DrawContext& ctx, const std::string& path, Vec2 pixels, const GameObject* animated,
                                   const Rect* shown) {
    if (path != path_) {
        Reset();
        path_ = path;
        vector_ = path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
    }
    if (failed_ || path.empty()) return nullptr;
    if (texture_ && !vector_) return texture_.get();  // a PNG has one raster, its own size
    if (pixels.x < 0.5f || pixels.y < 0.5f) return texture_.get();  // nothing to see yet (a scale-in at 0)
    const PixelSize wanted = Whole(pixels);
    if (ctx.frame != lastFrame_) {  // a frame drawn twice (a capture) counts once
        steady_ = wanted == lastWanted_ ? steady_ + 1 : 0;
        lastWanted_ = wanted;
        lastFrame_ = ctx.frame;
    } else if (wanted != lastWanted_) {
        steady_ = 0;
        lastWanted_ = wanted;
    }

    const bool exact = fit_ == Fit::Exact;
    // A picture whose part kept was outgrown twice moves about the view: it is kept whole.
    const PixelRect crop = shown && exact && vector_ && outgrown_ < 2 ? CropFor(wanted, *shown) : PixelRect{};
    PixelSize ask;
    PixelRect askCrop;
    bool urgent = !texture_;
    const PixelSize have = texture_ ? made_ : PixelSize{};
    const bool part = held_.width > 0;
    if (!texture_ || wanted.width > have.width * kTooSmall || wanted.height > have.height * kTooSmall) {
        // Made once at the largest size its animations will draw it.
        const float growth = animated ? GrowthAhead(*animated) : 1.0f;
        ask = growth > 1 ? Whole(pixels * growth) : wanted;
        if (growth <= 1) askCrop = crop;
    } else if (const bool uncovered = part && (!shown || !Holds(held_, have, *shown)); uncovered || (part && have != wanted)) {
        // The part kept no longer fits what shows: another at once, and before anything else
        // when some of what shows is missing from it.
        ask = wanted;
        askCrop = crop;
        urgent = uncovered;
        if (uncovered && !(crop == outgrownFor_)) {  // counted once for each new part it needs
            outgrownFor_ = crop;
            ++outgrown_;
        }
    } else if (exact && steady_ >= kSteadyFrames && have != wanted && (!animated || GrowthAhead(*animated) <= 1)) {
        // Held still at a size of its own; a pulse resting at a turn, with growth still ahead,
        // keeps the raster of its largest size rather than making one at each turn.
        ask = wanted;
        askCrop = crop;
    } else if (!exact && steady_ >= kSteadyFrames && have.width > 2 * wanted.width && have.height > 2 * wanted.height) {
        ask = wanted;  // drawn far smaller for good: a smaller bucket
    }
    if (ask.width > 0) {
        PixelRect held = askCrop;
        TexturePtr t = ctx.images.Texture(ctx.renderer, path, ask, urgent, exact, held);
        if (t) {
            made_ = held.width > 0 ? ask : t->size();
            held_ = held;
            texture_ = std::move(t);
        } else if (ctx.images.Unavailable(path)) {
            failed_ = true;
            texture_.reset();
            held_ = {};
        }
    }
    return texture_.get();
}

}  // namespace ws
