#pragma once
// Textures that code paints on the CPU, and pictures taken of the screen, without any backend
// detail. Pixel buffers here are RGBA8 rows from the bottom row (v = 0) up, the order of texture
// coordinates and of a paint canvas's buffer; a buffer made this way shows upright on a mesh quad
// or a raw image.
//
//   RawTexture canvas;
//   canvas.Create(world(), {1024, 768}, TextureFilter::Nearest);
//   quad->material().SetTexture("_MainTex", canvas.texture());
//   canvas.Upload(pixels);                       // the whole buffer, once a frame at most
//   canvas.UploadRect({x, y, 32, 32}, &pixels[4 * (x + y * 1024)], 4 * 1024);

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/render/renderer.h"

namespace ws {

class World;

class RawTexture {
public:
    RawTexture() = default;
    RawTexture(const RawTexture&) = delete;
    RawTexture& operator=(const RawTexture&) = delete;

    // A fully transparent texture of `size` on the world's renderer (kept alive with it); false
    // without a renderer or when the renderer cannot make it.
    bool Create(World& world, PixelSize size, TextureFilter filter = TextureFilter::Linear);
    void Reset();

    const TexturePtr& texture() const { return texture_; }
    PixelSize size() const { return texture_ ? texture_->size() : PixelSize{}; }
    explicit operator bool() const { return texture_ != nullptr; }

    // The whole texture from width * height * 4 bytes.
    bool Upload(std::span<const uint8_t> rgba);
    // A rectangle (x, y from the bottom-left corner) from rows of `pitch` bytes, bottom row first.
    // A rectangle not inside the texture is refused.
    bool UploadRect(const PixelRect& rect, const uint8_t* rgba, int pitch);
    // Every pixel, width * height * 4 bytes.
    bool Read(std::vector<uint8_t>& out) const;

    // Any texture's pixels, read back through the world's renderer.
    static bool Read(World& world, const Texture& texture, std::vector<uint8_t>& out);

private:
    std::shared_ptr<Renderer> renderer_;
    TexturePtr texture_;
    std::vector<uint8_t> staging_;  // upload rows in the renderer's order, kept between uploads
};

// Draws the frame as it stands and returns a new texture of the screen inside `screenRect`
// (screen pixels, origin bottom-left, y up, as Camera::WorldToScreenPoint gives them); the part
// outside the screen is left transparent. Null without a renderer or an empty rectangle.
TexturePtr CaptureScreen(World& world, const PixelRect& screenRect);

}  // namespace ws
