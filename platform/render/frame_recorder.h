#pragma once
// A frame's drawing, kept before any of it reaches the real renderer. The render system draws
// into the recorder (textures are made on the real renderer, everything else is kept), may draw
// the frame again (once pictures it waited for are made), compares it with the frame before, and
// sends the real renderer the whole frame, only the parts that changed, or nothing.
//
// The comparison goes shape by shape (each quad of a batch is one): the shapes both frames share,
// in the same order and with the same texture state, clip and vertices, are left alone; every
// other shape's old and new bounds are damaged. Within the damaged rectangles the frame is drawn
// again from the background up, clipped, so what is outside them stays as it was.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/renderer.h"

namespace ws {

class FrameRecorder final : public Renderer {
public:
    // Starts a frame that will be sent to `target`.
    void Begin(Renderer& target);
    Renderer* target() const { return target_; }

    struct Damage {
        bool all = false;              // the whole output
        std::vector<PixelRect> rects;  // otherwise these (none: nothing changed)
        bool none() const { return !all && rects.empty(); }
        void Clear() {
            all = false;
            rects.clear();
        }
    };
    // Where this frame differs from `before` (the frame last sent to the same target).
    void Compare(const FrameRecorder& before, Damage& out) const;
    // Sends the frame to the target: all of it, or what lies within the damage.
    void Replay(const Damage& damage) const;
    size_t shapeCount() const { return shapes_.size(); }

    // --- Renderer: textures are the target's; drawing is recorded ---
    PixelSize OutputSize() const override;
    void Clear(Color background) override;
    void SetClip(const PixelRect* clip) override;
    TexturePtr CreateTexture(PixelSize size, const uint8_t* rgba, const TextureOptions& options = {}) override;
    using Renderer::CreateTexture;
    bool UpdateTexture(Texture& texture, const PixelRect* rect, const uint8_t* rgba, int pitch) override;
    using Renderer::UpdateTexture;
    bool ReadTexture(const Texture& texture, Image& out) override;
    void DrawGeometry(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                      BlendMode blend = BlendMode::Blend) override;
    void DrawLines(std::span<const Vec2> points, Color color) override;
    bool ReadPixels(const PixelRect& rect, Image& out) override;
    const Renderer& textureOwner() const override { return target_ ? target_->textureOwner() : *this; }
    float DetailFor(const Vec2 (&corners)[4], bool turning) const override {
        return target_ ? target_->DetailFor(corners, turning) : 1;
    }

private:
    enum class Kind : uint8_t { Geometry, Lines };
    struct Command {
        Kind kind = Kind::Geometry;
        const Texture* texture = nullptr;
        BlendMode blend = BlendMode::Blend;
        bool clipped = false;
        PixelRect clip;
        Color color;  // lines
        uint32_t firstVertex = 0, vertexCount = 0;  // vertices_, or points_ for lines
        uint32_t firstIndex = 0, indexCount = 0;
        Rect bounds;  // output pixels, what it may touch
    };
    // One shape of a command: what the comparison looks at.
    struct Shape {
        uint64_t hash;
        Rect bounds;
    };
    // A shape compared by `vertices` (and `indices`), drawn where `drawn` lies (the same vertices
    // when empty).
    void AddShape(const Command& c, uint64_t hash, std::span<const Vertex> vertices, std::span<const int> indices,
                  std::span<const Vertex> drawn = {});
    void Send(const Command& c, const PixelRect* within) const;

    Renderer* target_ = nullptr;
    PixelSize output_;
    bool cleared_ = false;
    int clears_ = 0;
    Color background_;
    bool clipped_ = false;
    PixelRect clip_;
    std::vector<Command> commands_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> points_;
    std::vector<Shape> shapes_;
    // Scratch for Compare, kept for its capacity.
    mutable std::vector<std::pair<uint64_t, uint32_t>> sortedBefore_, sortedNow_;
    mutable std::vector<Rect> damaged_;
};

}  // namespace ws
