/*
 * Gathers shapes into shared vertex and index arrays until the texture or blend mode changes, then
 * sends them as one batch. Nothing is sorted, so shapes go out in the order they were added.
 */
#include "platform/render/draw_list.h"

namespace ws {

void DrawList::Switch(const Texture* texture, BlendMode blend) {
    if (texture == texture_ && blend == blend_) return;
    // Flush draws with the old texture_ and blend_, so it comes before they change.
    Flush();
    texture_ = texture;
    blend_ = blend;
}

void DrawList::AddQuad(const Texture* texture, const Vertex (&corners)[4], BlendMode blend) {
    Switch(texture, blend);
    // Read after Switch, which may have emptied the vertices: a batch's second quad has base 4 and
    // indices 4, 5, 6, 4, 6, 7.
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), corners, corners + 4);
    const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    indices_.insert(indices_.end(), idx, idx + 6);
}

void DrawList::AddTriangles(const Texture* texture, std::span<const Vertex> vertices,
                            std::span<const int> indices, BlendMode blend) {
    Switch(texture, blend);
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    if (indices.empty()) {
        for (size_t i = 0; i < vertices.size(); ++i) indices_.push_back(base + static_cast<int>(i));
    } else {
        for (int i : indices) indices_.push_back(base + i);
    }
}

void DrawList::Flush() {
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    renderer_.DrawGeometry(texture_, vertices_, indices_, blend_);
    ++batches_;
    vertices_.clear();
    indices_.clear();
}

}  // namespace ws
