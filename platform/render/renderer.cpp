/*
 * Holds the backend-independent parts of drawing: texture serials, colour conversion, pixel access
 * for CPU images, and a filled rectangle built on the backend's own DrawGeometry.
 */
#include "platform/render/renderer.h"

#include <atomic>
#include <cassert>
#include <cmath>

namespace ws {

Texture::Texture(PixelSize size) : size_(size) {
    // Counting starts at 1, so no texture gets serial 0. Relaxed order is enough because only
    // uniqueness matters.
    static std::atomic<uint64_t> next{1};
    serial_ = next.fetch_add(1, std::memory_order_relaxed);
}

Rgba8 ToRgba8(Color c) {
    // Clamping comes first because a value outside 0..255 would wrap in the cast; 0.5 gives 127.5,
    // which rounds to 128.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Image::Image(int w, int h, Rgba8 fill) : width(w), height(h) {
    assert(w >= 0 && h >= 0);
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.r;
        rgba[i + 1] = fill.g;
        rgba[i + 2] = fill.b;
        rgba[i + 3] = fill.a;
    }
}

Rgba8 Image::At(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width && y < height);
    // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, Rgba8 c) {
    assert(x >= 0 && y >= 0 && x < width && y < height);
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Renderer::FillRect(const Rect& r, Color color) {
    const Rgba8 c = ToRgba8(color);
    const Vertex v[4] = {{{r.x, r.y}, c, {0, 0}},
                         {{r.x + r.width, r.y}, c, {1, 0}},
                         {{r.x + r.width, r.y + r.height}, c, {1, 1}},
                         {{r.x, r.y + r.height}, c, {0, 1}}};
    // Two triangles share the diagonal from corner 0 to corner 2.
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    DrawGeometry(nullptr, v, idx);
}

}  // namespace ws
