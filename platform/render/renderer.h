#pragma once
// The drawing surface the render layer draws through. The SDL backend implements it on
// SDL_Renderer (windowed, or offscreen in headless runs); RecordingRenderer implements it on the
// CPU for --no-render runs and tests. Nothing here knows SDL.
//
// Coordinates are output pixels: origin at the top-left corner, y pointing down. Everything is
// drawn as batches of coloured, textured triangles, so a sprite under any 2D affine transform
// costs the same as an axis-aligned one.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/math.h"

namespace ws {

struct PixelSize {
    int width = 0, height = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

// 8-bit RGBA, in that byte order: the layout of textures, images and screen captures.
struct Rgba8 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Rgba8&) const = default;
};
Rgba8 ToRgba8(Color c);  // clamps to 0..1 and rounds

// Pixels on the CPU: RGBA8, rows tightly packed (4 * width bytes a row).
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h, Rgba8 fill = {0, 0, 0, 0});
    bool empty() const { return width <= 0 || height <= 0; }
    PixelSize size() const { return {width, height}; }
    Rgba8 At(int x, int y) const;
    void Set(int x, int y, Rgba8 c);
};

// One corner of a triangle. The layout matches SDL_Vertex, so the SDL backend hands a batch over
// without copying it.
struct Vertex {
    Vec2 position;  // output pixels
    Rgba8 color;    // multiplies the texture (or is the colour, untextured)
    Vec2 uv;        // 0..1 across the texture
};

enum class BlendMode : uint8_t { Blend, Additive, None };

enum class TextureFilter : uint8_t { Linear, Nearest };

struct TextureOptions {
    TextureFilter filter = TextureFilter::Linear;
    // A texture that is updated often (a paint canvas): the backend keeps it where uploads are cheap.
    bool streaming = false;
    // Every pixel of the pixels given is opaque (and stays so): drawn untinted, it may be copied
    // without blending.
    bool opaque = false;
};

// A texture lives on the renderer that made it and is freed with its last handle. Handles stay
// valid after the renderer is gone (they then draw nothing).
class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return size_.width; }
    int height() const { return size_.height; }
    PixelSize size() const { return size_; }
    // Tell textures apart over time (an address may be reused) and the states of one texture's
    // pixels: drawing the same serial at the same revision draws the same picture.
    uint64_t serial() const { return serial_; }
    uint32_t revision() const { return revision_; }

protected:
    explicit Texture(PixelSize size);

private:
    friend class Renderer;
    PixelSize size_;
    uint64_t serial_;
    uint32_t revision_ = 0;
};
using TexturePtr = std::shared_ptr<Texture>;

class Renderer {
public:
    virtual ~Renderer() = default;

    // --- the frame ---
    // The drawable size in pixels (on a high-DPI screen, larger than the window's size in points).
    virtual PixelSize OutputSize() const = 0;
    virtual void Clear(Color background) = 0;
    // Limits drawing to a rectangle; null draws everywhere again.
    virtual void SetClip(const PixelRect* clip) = 0;

    // --- textures ---
    // `rgba` is width * height pixels, or null for a fully transparent texture. Null on failure.
    virtual TexturePtr CreateTexture(PixelSize size, const uint8_t* rgba,
                                     const TextureOptions& options = {}) = 0;
    TexturePtr CreateTexture(const Image& image, const TextureOptions& options = {}) {
        return CreateTexture(image.size(), image.rgba.data(), options);
    }
    // Replaces a rectangle of the texture (null: all of it) with rows of `pitch` bytes.
    virtual bool UpdateTexture(Texture& texture, const PixelRect* rect, const uint8_t* rgba,
                               int pitch) = 0;
    bool UpdateTexture(Texture& texture, const Image& whole) {
        return UpdateTexture(texture, nullptr, whole.rgba.data(), whole.width * 4);
    }
    virtual bool ReadTexture(const Texture& texture, Image& out) = 0;

    // --- drawing ---
    // Triangles: with indices, every three indices name one; without, every three vertices.
    // A null texture draws flat colour.
    virtual void DrawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                              std::span<const int> indices, BlendMode blend = BlendMode::Blend) = 0;
    // Shapes for debug views, outlines and UI frames.
    virtual void FillRect(const Rect& rect, Color color);
    virtual void DrawLines(std::span<const Vec2> points, Color color) = 0;  // a polyline

    // --- capture ---
    // What has been drawn so far this frame, clipped to the output; false when nothing is there.
    virtual bool ReadPixels(const PixelRect& rect, Image& out) = 0;
    bool ReadScreen(Image& out) {
        const PixelSize s = OutputSize();
        return ReadPixels({0, 0, s.width, s.height}, out);
    }

    // --- frames drawn in part ---
    // Whether what a frame drew stays on the output until the next one draws over it, so that a
    // frame may draw only where it differs from the one before. False unless the backend keeps
    // the picture itself.
    virtual bool KeepsFrame() const { return false; }
    // Once a frame is drawn: which parts of the output it changed (`all`, some rectangles, or
    // none at all), so that the backend presents only those.
    virtual void FrameDrawn(bool /*all*/, std::span<const PixelRect> /*changed*/) {}
    // Whether this textured quad (corners in DrawList order) is drawn as a copy placed on whole
    // pixels, so that it draws the same pixels wherever within a pixel it lies; frames compare
    // such quads by the pixels they land on.
    virtual bool CopiesToWholePixels(const Texture& /*texture*/, const Vertex (&/*quad*/)[4]) const { return false; }
    // The share of its on-screen size a picture drawn over these output corners (DrawList order)
    // needs in its raster: 1, or less where the renderer draws such a quad at a lower resolution.
    // `turning`: its animations turn it, though it may stand upright this frame.
    virtual float DetailFor(const Vec2 (&/*corners*/)[4], bool /*turning*/) const { return 1; }
    // The renderer whose textures this one makes and draws (itself, unless it passes them on).
    virtual const Renderer& textureOwner() const { return *this; }

protected:
    // Implementations call it whenever they change a texture's pixels.
    static void Changed(Texture& texture) { ++texture.revision_; }
};

}  // namespace ws
