/*
 * Stands in for a drawing backend by keeping textures in memory and appending each draw to a list
 * of batches. Clear empties that list, so it holds the draws made since the last Clear or Reset.
 * Each batch also stores the clip in force when it was drawn. Turning recording off stops new
 * batches, while textures and the clear colour go on working.
 */
#include "platform/render/recording_renderer.h"

#include <algorithm>
#include <cstring>

namespace ws {

namespace {
class CpuTexture : public Texture {
public:
    CpuTexture(PixelSize size, const uint8_t* rgba) : Texture(size), image(size.width, size.height) {
        if (rgba) std::memcpy(image.rgba.data(), rgba, image.rgba.size());
    }
    Image image;
};
}  // namespace

// Batches without indices are already triangle lists and are copied as they are; the others are
// expanded, so indices 0, 1, 2, 2, 1, 3 give six vertices. Indices are not range-checked.
std::vector<Vertex> RecordingRenderer::Triangles() const {
    std::vector<Vertex> out;
    for (const Batch& b : batches_) {
        if (b.indices.empty()) {
            out.insert(out.end(), b.vertices.begin(), b.vertices.end());
        } else {
            for (int i : b.indices) out.push_back(b.vertices[static_cast<size_t>(i)]);
        }
    }
    return out;
}

void RecordingRenderer::Clear(Color background) {
    clear_ = background;
    batches_.clear();
}

TexturePtr RecordingRenderer::CreateTexture(PixelSize size, const uint8_t* rgba, const TextureOptions&) {
    if (size.width <= 0 || size.height <= 0) return nullptr;
    // Counts textures made, not those alive: it isn't lowered when one is released.
    ++textures_;
    return std::make_shared<CpuTexture>(size, rgba);
}

bool RecordingRenderer::UpdateTexture(Texture& texture, const PixelRect* rect, const uint8_t* rgba, int pitch) {
    // The cast is unchecked, so the texture must come from this class's CreateTexture.
    auto& t = static_cast<CpuTexture&>(texture);
    // A null rectangle means the whole texture.
    const PixelRect r = rect ? *rect : PixelRect{0, 0, t.width(), t.height()};
    if (r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 || r.x + r.width > t.width() ||
        r.y + r.height > t.height() || pitch < r.width * 4)
        return false;
    for (int row = 0; row < r.height; ++row)
        std::memcpy(&t.image.rgba[(static_cast<size_t>(r.y + row) * t.width() + r.x) * 4],
                    rgba + static_cast<size_t>(row) * pitch, static_cast<size_t>(r.width) * 4);
    Changed(t);
    return true;
}

bool RecordingRenderer::ReadTexture(const Texture& texture, Image& out) {
    out = static_cast<const CpuTexture&>(texture).image;
    return true;
}

void RecordingRenderer::DrawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                                     std::span<const int> indices, BlendMode blend) {
    // The vertices and indices are copied, so the caller may reuse its buffers. The texture is
    // kept as a plain pointer that doesn't extend its life.
    if (!record_) return;
    batches_.push_back(
        {texture, {vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}, blend, clipped_, clip_});
}

void RecordingRenderer::DrawLines(std::span<const Vec2> points, Color color) {
    if (!record_ || points.size() < 2) return;
    // Recorded as degenerate triangles so tests see lines in the same list.
    Batch b;
    b.blend = BlendMode::Blend;
    b.clipped = clipped_;
    b.clip = clip_;
    const Rgba8 c = ToRgba8(color);
    // Repeating the end point gives each segment a triangle of no area: 3 points make 2 segments
    // and 6 vertices.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        b.vertices.push_back({points[i], c, {}});
        b.vertices.push_back({points[i + 1], c, {}});
        b.vertices.push_back({points[i + 1], c, {}});
    }
    batches_.push_back(std::move(b));
}

// The result covers only the part on the output, so it can be smaller than asked: at 1280 wide, x
// 1200 with width 200 gives 80 columns. With no overlap it returns false and leaves `out` alone.
bool RecordingRenderer::ReadPixels(const PixelRect& rect, Image& out) {
    const int x0 = std::max(0, rect.x), y0 = std::max(0, rect.y);
    const int x1 = std::min(output_.width, rect.x + rect.width), y1 = std::min(output_.height, rect.y + rect.height);
    if (x1 <= x0 || y1 <= y0) return false;
    out = Image(x1 - x0, y1 - y0, ToRgba8(clear_));
    return true;
}

}  // namespace ws
