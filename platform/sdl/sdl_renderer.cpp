/*
 * Draws textured and plain geometry through SDL_Renderer, with cheaper routes when that renderer
 * works in software. DrawGeometry splits a batch: rectangles become fills or copies, turned or
 * scaled ones are blitted straight into the target surface, and the rest goes out as triangles.
 * Direct writes bypass SDL's command queue and clip, so the queue is flushed first and the clip is
 * kept in a member too. With frames kept, FrameDrawn gathers what changed and Present shows it,
 * from a canvas texture or from the window's surface. The renderer and its textures share one
 * SdlDevice, which outlives them all.
 */
#include "platform/sdl/sdl_renderer.h"

#include <SDL.h>

#include "platform/sdl/software_blit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace ws {

// DrawGeometry hands Vertex arrays to SDL by reinterpret_cast, so size and field offsets must
// match; a changed Vertex stops the build here instead of drawing garbage.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, position) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, uv) == offsetof(SDL_Vertex, tex_coord));

namespace {

// Holds a share of the device, so the SDL renderer still exists when the destructor body destroys
// the texture; the share is let go only after that body. The device's textureBytes goes up by
// width * height * 4 on creation and down by the same on destruction: 131072 for 256x128.
class SdlTexture : public Texture {
public:
    SdlTexture(std::shared_ptr<SdlDevice> device, SDL_Texture* texture, PixelSize size, bool opaque)
        : Texture(size), device_(std::move(device)), texture_(texture), opaque_(opaque) {
        device_->textureBytes += bytes();
    }
    ~SdlTexture() override {
        SDL_DestroyTexture(texture_);
        device_->textureBytes -= bytes();
    }
    SDL_Texture* sdl() const { return texture_; }
    const SdlDevice* device() const { return device_.get(); }
    bool opaque() const { return opaque_; }

private:
    size_t bytes() const { return static_cast<size_t>(width()) * static_cast<size_t>(height()) * 4; }

    std::shared_ptr<SdlDevice> device_;
    SDL_Texture* texture_;
    bool opaque_;  // every pixel opaque: copied without blending when drawn untinted
};

SDL_BlendMode ToSdl(BlendMode b) {
    switch (b) {
        case BlendMode::Blend: return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::None: return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

// A quad turned off the axes (or `turning`) that covers a quarter of the output or more (a
// full-screen sprite that rotates): drawn at half resolution in software.
bool TurnedOverMuchOfTheOutput(const Vec2 (&q)[4], int width, int height, bool turning = false) {
    // The edges from the first corner tell whether the quad is upright. Quarter turns count as
    // upright too: there the top edge is vertical and the side horizontal, within a thousandth of
    // a pixel.
    const Vec2 e1 = q[1] - q[0], e2 = q[3] - q[0];
    const bool upright = (std::abs(e1.y) < 1e-3f && std::abs(e2.x) < 1e-3f) || (std::abs(e1.x) < 1e-3f && std::abs(e2.y) < 1e-3f);
    if (upright && !turning) return false;
    float x0 = q[0].x, x1 = x0, y0 = q[0].y, y1 = y0;
    for (const Vec2& v : q) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    // Measures the bounding box cut to the output, not the quad itself. On 1280x720 the limit is
    // 230400 pixels: a 400x400 quad turned by 45 degrees has a box of about 566x566, some 320000,
    // and passes if it lies wholly inside.
    const float w = std::min(x1, static_cast<float>(width)) - std::max(x0, 0.0f);
    const float h = std::min(y1, static_cast<float>(height)) - std::max(y0, 0.0f);
    return w > 0 && h > 0 && w * h >= 0.25f * static_cast<float>(width) * static_cast<float>(height);
}

}  // namespace

// The order matters: the canvas belongs to the renderer, and the renderer draws on the surface or
// window, so each goes before what it depends on. The video subsystem ends last, after the window.
SdlDevice::~SdlDevice() {
    if (canvas) SDL_DestroyTexture(canvas);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window && ownsWindow) SDL_DestroyWindow(window);
    if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Picks the texture format and whether the direct blits may be used. software_ has to be set
// before TargetSurface is called, which returns a window's surface only for a software renderer.
// An accelerated renderer keeps RGBA textures.
SdlRenderer::SdlRenderer(std::shared_ptr<SdlDevice> device)
    : device_(std::move(device)), textureFormat_(SDL_PIXELFORMAT_RGBA32) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(device_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (!software_) return;
    // Textures in the target's own byte order blend onto it with SDL's fast copies and can be
    // read by BlitQuad; other targets keep RGBA and SDL's converting copies.
    if (const SDL_Surface* target = TargetSurface()) {
        switch (target->format->format) {
            // RGB888 has the same layout as ARGB8888 with the top byte unused, so one texture
            // format serves both; the BGR pair below works likewise.
            case SDL_PIXELFORMAT_ARGB8888:
            case SDL_PIXELFORMAT_RGB888:
                textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
                ownBlits_ = true;
                break;
            case SDL_PIXELFORMAT_ABGR8888:
            case SDL_PIXELFORMAT_BGR888:
                textureFormat_ = SDL_PIXELFORMAT_ABGR8888;
                ownBlits_ = true;
                break;
            default:
                break;
        }
    }
}

// The offscreen surface comes first, then the window's. Null on an accelerated renderer with a
// window, and callers then fall back to SDL's own drawing.
SDL_Surface* SdlRenderer::TargetSurface() const {
    if (device_->surface) return device_->surface;
    return device_->window && software_ ? SDL_GetWindowSurface(device_->window) : nullptr;
}

// The result is either the caller's own pointer, with pitch untouched, or scratch_, which the next
// call overwrites; use it before converting anything else.
const uint8_t* SdlRenderer::InTextureOrder(const uint8_t* rgba, int width, int height, int& pitch) {
    if (textureFormat_ == SDL_PIXELFORMAT_RGBA32) return rgba;
    // Kept for the next upload (a paint canvas uploads every frame), unless it is a large one.
    constexpr size_t kKept = 1u << 20;
    // Resizing a vector down does not give memory back, so a large buffer is swapped away once a
    // small upload comes. The limit is 1048576 bytes, exactly a 512x512 picture: after a 1024x1024
    // upload the 4 MiB buffer goes when the next one is 512x512 or smaller.
    if (scratch_.capacity() > kKept && static_cast<size_t>(width) * static_cast<size_t>(height) * 4 <= kKept)
        std::vector<uint8_t>().swap(scratch_);
    scratch_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, pitch, textureFormat_, scratch_.data(), width * 4);
    pitch = width * 4;
    return scratch_.data();
}

PixelSize SdlRenderer::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(device_->renderer, &w, &h);
    return {w, h};
}

void SdlRenderer::Clear(Color c) {
    const Rgba8 b = ToRgba8(c);
    SDL_SetRenderDrawColor(device_->renderer, b.r, b.g, b.b, b.a);
    SDL_RenderClear(device_->renderer);
}

// The clip is also remembered here because Blit and FillQuads write to the surface themselves,
// where SDL's clip has no effect. clip_ keeps its old value when clipping is turned off, so test
// clipped_ before reading it.
void SdlRenderer::SetClip(const PixelRect* clip) {
    clipped_ = clip != nullptr;
    if (!clip) {
        SDL_RenderSetClipRect(device_->renderer, nullptr);
        return;
    }
    clip_ = *clip;
    const SDL_Rect r{clip->x, clip->y, clip->width, clip->height};
    SDL_RenderSetClipRect(device_->renderer, &r);
}

// Makes a texture filled from tightly packed RGBA rows, or fully transparent when rgba is null.
// Returns null for a size without pixels or when SDL cannot make the texture. The opaque mark is
// taken only together with pixels, since a cleared texture is anything but opaque.
TexturePtr SdlRenderer::CreateTexture(PixelSize size, const uint8_t* rgba, const TextureOptions& options) {
    if (size.width <= 0 || size.height <= 0) return nullptr;
    // BlitQuad reads a software renderer's textures in place, so they are made streaming there
    // (the software renderer locks one without a copy).
    const bool streaming = options.streaming || ownBlits_;
    SDL_Texture* t = SDL_CreateTexture(device_->renderer, textureFormat_,
                                       streaming ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                       size.width, size.height);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, options.filter == TextureFilter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    int pitch = size.width * 4;
    void* pixels = nullptr;
    int rows = 0;
    if (rgba && streaming && textureFormat_ != SDL_PIXELFORMAT_RGBA32 && SDL_LockTexture(t, nullptr, &pixels, &rows) == 0) {
        // Turned into the texture's order where it lies, with no copy on the side.
        SDL_ConvertPixels(size.width, size.height, SDL_PIXELFORMAT_RGBA32, rgba, pitch, textureFormat_, pixels, rows);
        SDL_UnlockTexture(t);
    } else if (rgba) {
        // Reached with an RGBA texture, or when the lock above failed. The rows are tight, so
        // pitch is width * 4 both before and after InTextureOrder and it does not matter which
        // argument is evaluated first.
        SDL_UpdateTexture(t, nullptr, InTextureOrder(rgba, size.width, size.height, pitch), pitch);
    } else {
        const std::vector<uint8_t> clear(static_cast<size_t>(size.width) * size.height * 4, 0);
        // New texture memory has no defined content, so zeros are uploaded.
        SDL_UpdateTexture(t, nullptr, clear.data(), size.width * 4);
    }
    return std::make_shared<SdlTexture>(device_, t, size, options.opaque && rgba);
}

// Replaces the whole texture, or the part under rect. The rgba pointer addresses the first pixel
// of that part, and pitch is the distance between the caller's rows. A rectangle that is empty or
// reaches outside the texture is refused with false.
bool SdlRenderer::UpdateTexture(Texture& texture, const PixelRect* rect, const uint8_t* rgba, int pitch) {
    auto& t = static_cast<SdlTexture&>(texture);
    Changed(t);
    if (rect) {
        if (rect->x < 0 || rect->y < 0 || rect->width <= 0 || rect->height <= 0 ||
            rect->x + rect->width > t.width() || rect->y + rect->height > t.height())
            return false;
        const SDL_Rect r{rect->x, rect->y, rect->width, rect->height};
        // Kept as a separate step because it may change pitch, which the upload then reads. For a
        // 16-pixel-wide part of a 256-pixel-wide picture, pitch comes in as 1024 and leaves as 64
        // if the rows were converted.
        const uint8_t* pixels = InTextureOrder(rgba, rect->width, rect->height, pitch);
        return SDL_UpdateTexture(t.sdl(), &r, pixels, pitch) == 0;
    }
    const uint8_t* pixels = InTextureOrder(rgba, t.width(), t.height(), pitch);
    return SDL_UpdateTexture(t.sdl(), nullptr, pixels, pitch) == 0;
}

bool SdlRenderer::ReadTexture(const Texture& texture, Image& out) {
    // SDL reads pixels only from a render target: draw the texture onto one and read that.
    const auto& t = static_cast<const SdlTexture&>(texture);
    SDL_Renderer* r = device_->renderer;
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, t.width(), t.height());
    if (!target) return false;
    // This may run in the middle of a frame, possibly with the canvas as target, so the target,
    // the clip and the texture's blend mode are noted and put back. The draw colour is not: the
    // methods here that draw with it set it first.
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_Rect clip;
    const SDL_bool clipped = SDL_RenderIsClipEnabled(r);
    if (clipped) SDL_RenderGetClipRect(r, &clip);
    SDL_SetRenderTarget(r, target);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_BlendMode mode;
    SDL_GetTextureBlendMode(t.sdl(), &mode);
    // Without blending the copy carries colour and alpha over unchanged; blended onto the
    // transparent target, half-transparent pixels would come out altered.
    SDL_SetTextureBlendMode(t.sdl(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, t.sdl(), nullptr, nullptr);
    SDL_SetTextureBlendMode(t.sdl(), mode);
    out = Image(t.width(), t.height());
    const bool ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), t.width() * 4) == 0;
    SDL_SetRenderTarget(r, previous);
    if (clipped) SDL_RenderSetClipRect(r, &clip);
    SDL_DestroyTexture(target);
    return ok;
}

// Draws one quad from the texture's own memory into the target surface. False means nothing was
// drawn, and DrawGeometry then sends the quad as triangles. It refuses while a render target is
// set, because the pixels would land on the surface instead of that target.
bool SdlRenderer::Blit(SDL_Texture* t, const Vertex* q, BlendMode blend) {
    SDL_Surface* target = TargetSurface();
    void* pixels = nullptr;
    int pitch = 0, w = 0, h = 0;
    if (!target || SDL_GetRenderTarget(device_->renderer) || SDL_QueryTexture(t, nullptr, nullptr, &w, &h) != 0)
        return false;
    SDL_RenderFlush(device_->renderer);  // what is queued lands first
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    SDL_GetTextureScaleMode(t, &mode);
    const BlitTarget to{static_cast<uint32_t*>(target->pixels), target->w, target->h, target->pitch};
    const BlitSource from{static_cast<const uint32_t*>(pixels), w, h, pitch, mode != SDL_ScaleModeNearest,
                          textureFormat_ == SDL_PIXELFORMAT_ABGR8888};
    // The blitters know nothing of SDL's clip, so it is passed along; with none set, the whole
    // surface is the limit.
    const PixelRect clip = clipped_ ? clip_ : PixelRect{0, 0, target->w, target->h};
    const Vertex quad[4] = {q[0], q[1], q[2], q[3]};
    const Vec2 corners[4] = {quad[0].position, quad[1].position, quad[2].position, quad[3].position};
    // The half-resolution route is taken for ordinary blending only. DetailFor uses the same test,
    // so a change to one must be made to the other.
    if (blend == BlendMode::Blend && TurnedOverMuchOfTheOutput(corners, target->w, target->h))
        BlitQuadHalf(to, clip, from, quad, layer_);
    else
        BlitQuad(to, clip, from, quad, blend);
    SDL_UnlockTexture(t);
    return true;
}

namespace {

// How the software renderer takes a quad that is a rectangle: as a copy of a rectangle of the
// picture, turned and flipped as it lies.
struct QuadCopy {
    // In texture pixels, while dst is in output pixels and describes the rectangle before it is
    // turned by angle, in degrees, about its centre.
    SDL_Rect src;
    SDL_FRect dst;
    double angle;
    int flip;
    bool whole;  // upright, unflipped and within a pixel of the picture's size: copied on whole pixels
};

// False when the quad is not a rectangle with the picture's axes along its edges in one colour
// (then it is drawn as triangles).
bool AsCopy(const Vertex* q, PixelSize size, QuadCopy& out) {
    // Corners: top-left, top-right, bottom-right, bottom-left of the picture.
    const Vec2 o = q[0].position;
    // The two edges leaving the top-left corner carry the whole shape: their lengths are the drawn
    // size, the direction of e1 is the angle, and the fourth corner must be where they lead.
    const Vec2 e1 = q[1].position - o, e2 = q[3].position - o;
    const float l1 = e1.Length(), l2 = e2.Length();
    if (l1 < 1e-3f || l2 < 1e-3f) return false;
    const Vec2 far = q[2].position - (o + e1 + e2);
    // The first test is relative to the edge lengths, so it allows the same small skew at any
    // size; the second allows the last corner to be a hundredth of a pixel off in total.
    if (std::abs(Vec2::Dot(e1, e2)) > 1e-3f * l1 * l2 || std::abs(far.x) + std::abs(far.y) > 1e-2f) return false;
    if (!(q[0].color == q[1].color && q[0].color == q[2].color && q[0].color == q[3].color)) return false;
    // The picture's axes must run along the edges: u along the top, v down the side.
    const Vec2 du = q[1].uv - q[0].uv, dv = q[3].uv - q[0].uv;
    // Compared exactly: a quad that misses by a rounding error is merely drawn the slower way.
    // Zero steps in u or v would leave no picture area to copy.
    if (du.y != 0 || dv.x != 0 || du.x == 0 || dv.y == 0 || q[2].uv != q[0].uv + du + dv) return false;

    out.flip = SDL_FLIP_NONE;
    if (du.x < 0) out.flip ^= SDL_FLIP_HORIZONTAL;
    if (dv.y < 0) out.flip ^= SDL_FLIP_VERTICAL;
    // A mirrored quad (a negative scale) is the picture flipped upside down and turned.
    if (Vec2::Cross(e1, e2) < 0) out.flip ^= SDL_FLIP_VERTICAL;
    // Flipped coordinates run backwards, so the smaller end is the start. For u from 0.5 down to
    // 0.25 on a 256-pixel-wide texture, the source begins at 64, is 64 wide and is flipped
    // horizontally.
    const float u0 = std::min(q[0].uv.x, q[1].uv.x), v0 = std::min(q[0].uv.y, q[3].uv.y);
    out.src = {static_cast<int>(std::lround(u0 * size.width)), static_cast<int>(std::lround(v0 * size.height)),
               static_cast<int>(std::lround(std::abs(du.x) * size.width)),
               static_cast<int>(std::lround(std::abs(dv.y) * size.height))};
    const Vec2 c = (q[0].position + q[2].position) * 0.5f;
    // SDL turns the rectangle about its centre, so it is laid out unturned around the quad's
    // middle. A 100x50 picture turned by 90 degrees with corners (200,100), (200,200), (150,200),
    // (150,100) has its centre at (175,150), giving dst {125,125,100,50}.
    out.dst = {c.x - l1 / 2, c.y - l2 / 2, l1, l2};
    out.angle = std::atan2(e1.y, e1.x) * kRadToDeg;
    out.whole = std::abs(out.angle) < 1e-3 && out.flip == SDL_FLIP_NONE && std::abs(l1 - out.src.w) < 1 &&
                std::abs(l2 - out.src.h) < 1;
    return true;
}

}  // namespace

// With turning set, a spinning quad gets 0.5 even as it passes through upright, as long as it
// still covers a quarter of the output. Without direct blits the answer is 1.
float SdlRenderer::DetailFor(const Vec2 (&corners)[4], bool turning) const {
    const SDL_Surface* target = ownBlits_ ? TargetSurface() : nullptr;
    return target && TurnedOverMuchOfTheOutput(corners, target->w, target->h, turning) ? 0.5f : 1.0f;
}

// Shares AsCopy with CopyQuad, so this answer and the actual drawing cannot drift apart.
bool SdlRenderer::CopiesToWholePixels(const Texture& texture, const Vertex (&quad)[4]) const {
    QuadCopy c;
    return software_ && AsCopy(quad, texture.size(), c) && c.whole;
}

// Returns false before touching any state when the quad is no plain rectangle, so the caller can
// still draw it as triangles. The texture's blend mode must already be set for the batch, as
// DrawGeometry does.
bool SdlRenderer::CopyQuad(SDL_Texture* t, PixelSize size, bool opaque, const Vertex* q, BlendMode blend) {
    QuadCopy copy;
    if (!AsCopy(q, size, copy)) return false;
    const SDL_Rect& src = copy.src;
    const SDL_FRect& dst = copy.dst;
    const double angle = copy.angle;
    const int flip = copy.flip;
    const bool oneToOne = copy.whole;
    // Beyond this line come one-to-one copies, plus all other rectangles on targets whose byte
    // order the direct blits do not handle.
    if (!oneToOne && ownBlits_) return Blit(t, q, blend);
    // Changing a texture's modulation makes the software renderer pick its blitter again, so
    // it is set only when the tint changes (textures rest at white).
    const Rgba8 tint = q[0].color;
    // An opaque picture at full alpha gives the same pixels with or without blending, and skipping
    // it is cheaper. Only the tint's alpha counts. The mode is set both ways because an earlier
    // quad of the batch may have switched it.
    if (opaque && blend == BlendMode::Blend)
        SDL_SetTextureBlendMode(t, tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (!(tint == tint_)) {
        SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(t, tint.a);
        tint_ = tint;
    }
    if (oneToOne) {
        // Whole pixels: a 64-pixel sprite that comes out 63.9998 wide would take the scaling blit.
        const SDL_Rect snapped{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)), src.w, src.h};
        SDL_RenderCopy(device_->renderer, t, &src, &snapped);
    } else if (std::abs(angle) < 1e-3 && flip == SDL_FLIP_NONE) {
        // Rounds the edges and not the width, so that neighbours sharing an edge meet without a
        // gap. From 10.4 with a width of 20.4, the edges become 10 and 31, a width of 21, and a
        // quad starting at 30.8 begins at 31.
        const int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
        const SDL_Rect snapped{x0, y0, static_cast<int>(std::lround(dst.x + dst.w)) - x0,
                               static_cast<int>(std::lround(dst.y + dst.h)) - y0};
        SDL_RenderCopy(device_->renderer, t, &src, &snapped);
    } else {
        SDL_RenderCopyExF(device_->renderer, t, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
    return true;
}

// Chooses the route for a batch. Untextured quads try FillQuads first; an accelerated renderer,
// missing indices or a missing texture lead straight to SDL's triangles; what remains, textured
// and indexed in software, is searched for quads.
void SdlRenderer::DrawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                               std::span<const int> indices, BlendMode blend) {
    if (vertices.empty()) return;
    SDL_Texture* t = nullptr;
    if (texture) {
        t = static_cast<const SdlTexture*>(texture)->sdl();
        // SDL keeps one blend mode on each texture and another on the renderer for untextured
        // drawing, so the one that applies is set for every batch.
        SDL_SetTextureBlendMode(t, ToSdl(blend));
    } else {
        SDL_SetRenderDrawBlendMode(device_->renderer, ToSdl(blend));
    }
    auto send = [&](size_t first, size_t count) {  // indices [first, first + count) as triangles
        if (count == 0) return;
        SDL_RenderGeometry(device_->renderer, t, reinterpret_cast<const SDL_Vertex*>(vertices.data()),
                           static_cast<int>(vertices.size()), indices.data() + first, static_cast<int>(count));
    };
    if (software_ && !t && !indices.empty() && FillQuads(vertices, indices, blend)) return;
    if (!software_ || !t || indices.empty()) {
        if (indices.empty()) {
            SDL_RenderGeometry(device_->renderer, t, reinterpret_cast<const SDL_Vertex*>(vertices.data()),
                               static_cast<int>(vertices.size()), nullptr, 0);
        } else {
            send(0, indices.size());
        }
        return;
    }
    // Quads as DrawList writes them (b, b+1, b+2, b, b+2, b+3) become copies; runs of anything
    // else go out as triangles.
    size_t pending = 0;  // first index not yet drawn
    size_t i = 0;
    // Steps by one triangle when the next six indices are not a quad, so a quad after an odd
    // triangle is still found. With 0,1,2, 1,2,3, 4,5,6, 4,6,7 the first six indices stay pending
    // and the quad at 4 is copied.
    while (i + 6 <= indices.size()) {
        const int b = indices[i];
        const bool quad = b >= 0 && static_cast<size_t>(b) + 4 <= vertices.size() && indices[i + 1] == b + 1 &&
                          indices[i + 2] == b + 2 && indices[i + 3] == b && indices[i + 4] == b + 2 &&
                          indices[i + 5] == b + 3;
        if (quad) {
            // The waiting triangles go out before the quad, because later items must cover earlier
            // ones.
            send(pending, i - pending);
            if (!CopyQuad(t, texture->size(), static_cast<const SdlTexture*>(texture)->opaque(),
                          &vertices[static_cast<size_t>(b)], blend))
                send(i, 6);
            i += 6;
            pending = i;
        } else {
            i += 3;
        }
    }
    send(pending, indices.size() - pending);
    // tint_ describes the texture of the current batch only. Without this return to white, the
    // next batch would compare its tint with a modulation that its own texture does not have.
    if (!(tint_ == Rgba8{})) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        tint_ = Rgba8{};
    }
}

bool SdlRenderer::FillQuads(std::span<const Vertex> vertices, std::span<const int> indices, BlendMode blend) {
    // Flat rectangles (a veil, a background) are fills, far cheaper than triangles in software.
    if (indices.size() % 6 != 0) return false;
    // All quads are checked before one is drawn, so false means an untouched target and the caller
    // can send the whole batch as triangles without drawing a part twice.
    for (size_t i = 0; i < indices.size(); i += 6) {
        const int b = indices[i];
        if (b < 0 || static_cast<size_t>(b) + 4 > vertices.size() || indices[i + 1] != b + 1 || indices[i + 2] != b + 2 ||
            indices[i + 3] != b || indices[i + 4] != b + 2 || indices[i + 5] != b + 3)
            return false;
        const Vertex* q = &vertices[static_cast<size_t>(b)];
        if (q[0].position.y != q[1].position.y || q[1].position.x != q[2].position.x ||
            q[2].position.y != q[3].position.y || q[3].position.x != q[0].position.x ||
            !(q[0].color == q[1].color && q[0].color == q[2].color && q[0].color == q[3].color))
            return false;
    }
    SDL_SetRenderDrawBlendMode(device_->renderer, ToSdl(blend));
    // Direct fills need a known byte order and the surface itself as the destination; with a
    // render target set, SDL does the filling.
    SDL_Surface* target = ownBlits_ && !SDL_GetRenderTarget(device_->renderer) ? TargetSurface() : nullptr;
    for (size_t i = 0; i < indices.size(); i += 6) {
        const Vertex* q = &vertices[static_cast<size_t>(indices[i])];
        const float x0 = std::min(q[0].position.x, q[2].position.x), x1 = std::max(q[0].position.x, q[2].position.x);
        const float y0 = std::min(q[0].position.y, q[2].position.y), y1 = std::max(q[0].position.y, q[2].position.y);
        // Whole pixels, the ones whose centres it covers, as the triangles would.
        const int px0 = static_cast<int>(std::lround(x0)), py0 = static_cast<int>(std::lround(y0));
        // From 10.3 to 20.6 the edges round to 10 and 21, so pixels 10 to 20 are filled, whose
        // centres run from 10.5 to 20.5.
        const SDL_Rect r{px0, py0, static_cast<int>(std::lround(x1)) - px0, static_cast<int>(std::lround(y1)) - py0};
        const Rgba8 c = q[0].color;
        // Fully opaque and fully transparent colours stay with SDL's fill, as do the other blend
        // modes.
        if (target && blend == BlendMode::Blend && c.a > 0 && c.a < 255) {
            // A veil: blended by our own fill, straight into the target.
            const PixelRect bounds = clipped_ ? clip_ : PixelRect{0, 0, target->w, target->h};
            // SDL's clip does not reach a direct write, so the rectangle is cut to the clip and to
            // the surface here; otherwise the fill could run past the pixel memory.
            const int fx0 = std::max({r.x, bounds.x, 0}), fy0 = std::max({r.y, bounds.y, 0});
            const int fx1 = std::min({r.x + r.w, bounds.x + bounds.width, target->w});
            const int fy1 = std::min({r.y + r.h, bounds.y + bounds.height, target->h});
            if (fx0 >= fx1 || fy0 >= fy1) continue;
            SDL_RenderFlush(device_->renderer);  // what is queued lands first
            // The colour channels follow the target's byte order and the top byte carries the
            // alpha: white at alpha 128 becomes 0x80ffffff.
            const uint32_t colour = (SDL_MapRGB(target->format, c.r, c.g, c.b) & 0x00ffffffu) | uint32_t(c.a) << 24;
            BlendFill({static_cast<uint32_t*>(target->pixels), target->w, target->h, target->pitch},
                      {fx0, fy0, fx1 - fx0, fy1 - fy0}, colour);
            continue;
        }
        SDL_SetRenderDrawColor(device_->renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(device_->renderer, &r);
    }
    return true;
}

void SdlRenderer::FillRect(const Rect& rect, Color color) {
    const Rgba8 c = ToRgba8(color);
    // Set on each call, since DrawGeometry may have left another mode on the renderer.
    SDL_SetRenderDrawBlendMode(device_->renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(device_->renderer, c.r, c.g, c.b, c.a);
    const SDL_FRect r{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderFillRectF(device_->renderer, &r);
}

// Joins the points in order, so n points give n - 1 segments; a closed outline has to repeat its
// first point. Fewer than two points draw nothing.
void SdlRenderer::DrawLines(std::span<const Vec2> points, Color color) {
    if (points.size() < 2) return;
    const Rgba8 c = ToRgba8(color);
    SDL_SetRenderDrawBlendMode(device_->renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(device_->renderer, c.r, c.g, c.b, c.a);
    static_assert(sizeof(Vec2) == sizeof(SDL_FPoint));
    SDL_RenderDrawLinesF(device_->renderer, reinterpret_cast<const SDL_FPoint*>(points.data()),
                         static_cast<int>(points.size()));
}

// Reads just the part of rect that lies on the output, so the image can be smaller than asked for:
// {-10, 0, 50, 50} gives 40x50 pixels starting at x = 0. A rectangle wholly outside returns false
// and leaves out as it was.
bool SdlRenderer::ReadPixels(const PixelRect& rect, Image& out) {
    const PixelSize s = OutputSize();
    SDL_Rect r{rect.x, rect.y, rect.width, rect.height};
    const SDL_Rect all{0, 0, s.width, s.height};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&r, &all, &visible)) return false;
    out = Image(visible.w, visible.h);
    return SDL_RenderReadPixels(device_->renderer, &visible, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                                visible.w * 4) == 0;
}

bool SdlRenderer::KeepFrames() {
    // Set before FollowWindowSize, which does nothing unless frames are being kept; the real
    // outcome replaces it below. Without a window no canvas is made and the answer is false.
    keeping_ = true;
    presentAll_ = true;
    if (software_) return true;  // the surface keeps what is drawn on it
    FollowWindowSize();
    keeping_ = canvas_ != nullptr;
    return keeping_;
}

void SdlRenderer::FollowWindowSize() {
    if (!keeping_ || software_ || !device_->window) return;
    PixelSize window;
    SDL_GetWindowSizeInPixels(device_->window, &window.width, &window.height);
    if (canvas_ && window == canvasSize_) return;
    // The old canvas may be the current render target, so drawing is pointed back at the window
    // before it is destroyed.
    SDL_SetRenderTarget(device_->renderer, nullptr);
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = SDL_CreateTexture(device_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, window.width,
                                window.height);
    // The device owns the canvas and destroys it ahead of the renderer; canvas_ is this class's
    // plain copy of the pointer, and both must change together.
    device_->canvas = canvas_;
    canvasSize_ = window;
    presentAll_ = true;
    // The target is still the window here, so later frames are drawn straight to it and Present
    // takes its plain route.
    if (!canvas_) {
        keeping_ = false;
        return;
    }
    // Present replaces the window's content with the canvas, alpha included, so nothing of the
    // previous window picture may show through.
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(device_->renderer, canvas_);
}

// Changes add up over several frames until Present shows them. Once the whole output is due,
// single rectangles add nothing and are no longer collected.
void SdlRenderer::FrameDrawn(bool all, std::span<const PixelRect> changed) {
    presentAll_ = presentAll_ || all;
    if (!presentAll_) presentRects_.insert(presentRects_.end(), changed.begin(), changed.end());
}

bool SdlRenderer::Present(bool exposed) {
    SDL_Renderer* r = device_->renderer;
    if (!keeping_) {
        SDL_RenderPresent(r);
        return true;
    }
    if (!exposed && !presentAll_ && presentRects_.empty()) return false;  // the screen shows it already
    if (canvas_) {
        // The canvas is the target while frames are drawn. It is unset so that the copy lands in
        // the window, then set again so that the next frame draws on top of the kept picture.
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderCopy(r, canvas_, nullptr, nullptr);
        SDL_RenderPresent(r);
        SDL_SetRenderTarget(r, canvas_);
    } else if (device_->window) {
        // SDL queues its drawing, so the window's surface is complete only after a flush; updating
        // the window earlier would show an unfinished frame.
        SDL_RenderFlush(r);
        if (exposed || presentAll_) {
            SDL_UpdateWindowSurface(device_->window);
        } else {
            static_assert(sizeof(PixelRect) == sizeof(SDL_Rect));
            SDL_UpdateWindowSurfaceRects(device_->window, reinterpret_cast<const SDL_Rect*>(presentRects_.data()),
                                         static_cast<int>(presentRects_.size()));
        }
    } else {
        SDL_RenderPresent(r);
    }
    // Everything drawn so far is now on show, so gathering starts afresh; a Present with no new
    // frame returns false unless the window was uncovered.
    presentAll_ = false;
    presentRects_.clear();
    return true;
}

std::shared_ptr<SdlRenderer> MakeOffscreenRenderer(PixelSize size, std::string* error) {
    auto device = std::make_shared<SdlDevice>();
    device->surface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (device->surface) device->renderer = SDL_CreateSoftwareRenderer(device->surface);
    // Catches a failed surface as well as a failed renderer, since the renderer stays null in both
    // cases. Whatever was made is freed by the device's destructor on return.
    if (!device->renderer) {
        if (error) *error = std::string("cannot make an offscreen renderer: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_shared<SdlRenderer>(std::move(device));
}

}  // namespace ws
