#pragma once
// Collects triangles and hands them to the renderer in as few DrawGeometry calls as it can:
// consecutive shapes with the same texture and blend mode go out as one batch.

#include <vector>

#include "platform/render/renderer.h"

namespace ws {

class DrawList {
public:
    explicit DrawList(Renderer& renderer) : renderer_(renderer) {}
    ~DrawList() { Flush(); }
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // Corners in order top-left, top-right, bottom-right, bottom-left (any winding is fine).
    void AddQuad(const Texture* texture, const Vertex (&corners)[4], BlendMode blend = BlendMode::Blend);
    // `indices` index into `vertices`; every three make a triangle.
    void AddTriangles(const Texture* texture, std::span<const Vertex> vertices,
                      std::span<const int> indices, BlendMode blend = BlendMode::Blend);
    // Sends what is pending; call before drawing straight to the renderer (clips, shapes).
    void Flush();

    Renderer& renderer() { return renderer_; }
    int batchesSent() const { return batches_; }

private:
    void Switch(const Texture* texture, BlendMode blend);

    Renderer& renderer_;
    const Texture* texture_ = nullptr;
    BlendMode blend_ = BlendMode::Blend;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    int batches_ = 0;
};

}  // namespace ws
