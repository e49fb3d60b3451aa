/*
 * Moves pixels between buffers whose first row is the bottom one and a renderer whose first row is
 * the top one. Uploads are flipped into a staging buffer and handed to the renderer; reads fetch
 * an image and flip it back. Create must succeed before uploads or member reads, which otherwise
 * return false. The screen capture instead converts its rectangle to output pixels and builds its
 * picture top row first, so no rows are flipped there.
 */
#include "platform/render/raw_texture.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/camera.h"
#include "platform/engine/world.h"
#include "platform/render/render_system.h"

namespace ws {

namespace {

// Copies `rows` rows of `rowBytes` from `src` (stride `srcPitch`) into `dst` (tightly packed) in
// the opposite order: bottom-up buffers become top-down ones and back.
void CopyFlipped(const uint8_t* src, int srcPitch, uint8_t* dst, int rowBytes, int rows) {
    // With 3 rows, source row 0 lands in row 2, row 1 stays and row 2 lands in row 0. The buffers
    // must not overlap, as memcpy requires.
    for (int r = 0; r < rows; ++r)
        std::memcpy(dst + static_cast<size_t>(rows - 1 - r) * static_cast<size_t>(rowBytes),
                    src + static_cast<size_t>(r) * static_cast<size_t>(srcPitch), static_cast<size_t>(rowBytes));
}

}  // namespace

bool RawTexture::Create(World& world, PixelSize size, TextureFilter filter) {
    // The old texture goes first, so a failed Create leaves the object without one.
    Reset();
    renderer_ = world.SharedService<Renderer>();
    if (!renderer_ || size.width <= 0 || size.height <= 0) return false;
    TextureOptions options;
    options.filter = filter;
    options.streaming = true;  // uploaded often
    texture_ = renderer_->CreateTexture(size, nullptr, options);
    if (!texture_) return false;
    // Sized for the whole texture, so the rows of any rectangle UploadRect accepts fit without
    // growing it.
    staging_.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 4, 0);
    return true;
}

void RawTexture::Reset() {
    texture_.reset();
    staging_.clear();
    // clear alone keeps the capacity; this asks for the memory back.
    staging_.shrink_to_fit();
}

bool RawTexture::Upload(std::span<const uint8_t> rgba) {
    const PixelSize s = size();
    const size_t bytes = static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4;
    // A longer buffer is accepted and its extra bytes are ignored; a shorter one would be read
    // past its end.
    if (!texture_ || rgba.size() < bytes) return false;
    CopyFlipped(rgba.data(), s.width * 4, staging_.data(), s.width * 4, s.height);
    return renderer_->UpdateTexture(*texture_, nullptr, staging_.data(), s.width * 4);
}

bool RawTexture::UploadRect(const PixelRect& rect, const uint8_t* rgba, int pitch) {
    const PixelSize s = size();
    if (!texture_ || !rgba || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.width > s.width || rect.y + rect.height > s.height || pitch < rect.width * 4)
        return false;
    // Packing the rows drops the caller's padding, so the renderer gets rect.width * 4 as its
    // pitch, not `pitch`.
    CopyFlipped(rgba, pitch, staging_.data(), rect.width * 4, rect.height);
    // Turns the bottom-left origin into a top-left one: in a texture 768 high, a rectangle at y 0
    // and 32 high goes to y 736.
    const PixelRect top{rect.x, s.height - rect.y - rect.height, rect.width, rect.height};
    return renderer_->UpdateTexture(*texture_, &top, staging_.data(), rect.width * 4);
}

bool RawTexture::Read(std::vector<uint8_t>& out) const {
    if (!texture_) return false;
    Image image;
    // The size check keeps the promise of width * height * 4 bytes; `out` is untouched on failure.
    if (!renderer_->ReadTexture(*texture_, image) || image.size() != texture_->size()) return false;
    out.resize(image.rgba.size());
    CopyFlipped(image.rgba.data(), image.width * 4, out.data(), image.width * 4, image.height);
    return true;
}

bool RawTexture::Read(World& world, const Texture& texture, std::vector<uint8_t>& out) {
    Renderer* renderer = world.Service<Renderer>();
    Image image;
    if (!renderer || !renderer->ReadTexture(texture, image) || image.empty()) return false;
    out.resize(image.rgba.size());
    CopyFlipped(image.rgba.data(), image.width * 4, out.data(), image.width * 4, image.height);
    return true;
}

TexturePtr CaptureScreen(World& world, const PixelRect& screenRect) {
    Renderer* renderer = world.Service<Renderer>();
    if (!renderer || screenRect.width <= 0 || screenRect.height <= 0) return nullptr;
    // Draws first, so that the pixels read below belong to the current state of the world.
    if (auto* render = world.FindSystem<RenderSystem>()) render->RenderNow(world);
    // Screen pixels (y up) to output pixels (y down); the two differ only on a backend that has
    // not told the camera its size.
    const PixelSize out = renderer->OutputSize();
    const ScreenSize screen = Camera::Screen(world);
    const float kx = screen.width > 0 ? static_cast<float>(out.width) / static_cast<float>(screen.width) : 1;
    const float ky = screen.height > 0 ? static_cast<float>(out.height) / static_cast<float>(screen.height) : 1;
    // On an output 720 high with ky 1, a rectangle at y 100 and 50 high starts at 720 - 150 = 570
    // from the top. The minimum of 1 keeps a tiny rectangle from scaling down to an empty picture.
    const PixelRect wanted{static_cast<int>(screenRect.x * kx),
                           static_cast<int>(out.height - (screenRect.y + screenRect.height) * ky),
                           std::max(1, static_cast<int>(screenRect.width * kx)),
                           std::max(1, static_cast<int>(screenRect.height * ky))};
    // Read what lies on the output, and place it where it belongs in the picture.
    const int x0 = std::max(0, wanted.x), y0 = std::max(0, wanted.y);
    const int x1 = std::min(out.width, wanted.x + wanted.width), y1 = std::min(out.height, wanted.y + wanted.height);
    // The picture has the full wanted size even when part of it is off the output. If wanted.x is
    // -10, x0 is 0 and each row is copied in from column 10.
    Image picture(wanted.width, wanted.height);
    if (x1 > x0 && y1 > y0) {
        Image part;
        if (renderer->ReadPixels({x0, y0, x1 - x0, y1 - y0}, part)) {
            // Taking the smaller size keeps the copy inside `part` if the renderer returns fewer
            // pixels than asked for.
            const int w = std::min(part.width, x1 - x0), h = std::min(part.height, y1 - y0);
            for (int y = 0; y < h; ++y)
                std::memcpy(&picture.rgba[(static_cast<size_t>(y0 - wanted.y + y) * static_cast<size_t>(picture.width) +
                                           static_cast<size_t>(x0 - wanted.x)) * 4],
                            &part.rgba[static_cast<size_t>(y) * static_cast<size_t>(part.width) * 4],
                            static_cast<size_t>(w) * 4);
        }
    }
    return renderer->CreateTexture(picture);
}

}  // namespace ws
