#pragma once
// A Renderer on the CPU that draws nothing and remembers what it was asked to draw: textures
// keep their pixels (so uploads and read-back work), and each DrawGeometry call is recorded.
// Serves --no-render runs (game code that makes textures still works) and tests that look at
// the exact vertices a frame produced.

#include <vector>

#include "platform/render/renderer.h"

namespace ws {

class RecordingRenderer : public Renderer {
public:
    explicit RecordingRenderer(PixelSize output = {1280, 720}, bool record = true)
        : output_(output), record_(record) {}

    struct Batch {
        const Texture* texture = nullptr;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        BlendMode blend = BlendMode::Blend;
        bool clipped = false;
        PixelRect clip;  // when clipped
    };
    const std::vector<Batch>& batches() const { return batches_; }
    // Vertices of all batches, indices expanded: three per triangle, in draw order.
    std::vector<Vertex> Triangles() const;
    int textureCount() const { return textures_; }
    Color lastClear() const { return clear_; }
    void Reset() { batches_.clear(); }
    void SetOutputSize(PixelSize s) { output_ = s; }
    void SetRecording(bool on) { record_ = on; }
    // Acts as a backend that keeps its picture between frames (so frames draw only what changed).
    void SetKeepsFrame(bool on) { keeps_ = on; }
    // What the last frame said it changed.
    struct FrameChange {
        bool all = false;
        std::vector<PixelRect> rects;
    };
    const FrameChange& lastChange() const { return changed_; }

    PixelSize OutputSize() const override { return output_; }
    void Clear(Color background) override;
    void SetClip(const PixelRect* clip) override {
        clipped_ = clip != nullptr;
        if (clip) clip_ = *clip;
    }
    TexturePtr CreateTexture(PixelSize size, const uint8_t* rgba, const TextureOptions& options = {}) override;
    using Renderer::CreateTexture;
    bool UpdateTexture(Texture& texture, const PixelRect* rect, const uint8_t* rgba, int pitch) override;
    using Renderer::UpdateTexture;
    bool ReadTexture(const Texture& texture, Image& out) override;
    void DrawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                      std::span<const int> indices, BlendMode blend = BlendMode::Blend) override;
    void DrawLines(std::span<const Vec2> points, Color color) override;
    // Nothing is rasterised: a capture is the clear colour.
    bool ReadPixels(const PixelRect& rect, Image& out) override;
    bool KeepsFrame() const override { return keeps_; }
    void FrameDrawn(bool all, std::span<const PixelRect> changed) override {
        changed_.all = all;
        changed_.rects.assign(changed.begin(), changed.end());
    }

private:
    PixelSize output_;
    bool record_;
    bool keeps_ = false;
    FrameChange changed_;
    bool clipped_ = false;
    PixelRect clip_;
    Color clear_{0, 0, 0, 1};
    int textures_ = 0;
    std::vector<Batch> batches_;
};

}  // namespace ws
