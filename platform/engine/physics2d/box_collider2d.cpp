/*
 * Describes a box by its size and offset, both as the numbers of its shape key and as a
 * four-cornered local polygon.
 */
#include "platform/engine/physics2d/box_collider2d.h"

#include <cmath>

namespace ws {

void BoxCollider2D::Describe(TypeInfo<BoxCollider2D>& t) {
    t.Field("size", &BoxCollider2D::size);
    t.Inherit<Collider2D>();
}

void BoxCollider2D::WriteShapeKey(std::vector<float>& key) const {
    key.insert(key.end(), {size.x, size.y, offset.x, offset.y});
}

std::string BoxCollider2D::BuildLocalShape(LocalShape2D& out) const {
    // The absolute value keeps the corners counter-clockwise for a negative size.
    const float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    const Vec2 c = offset;
    out.pieces.push_back({c + Vec2{-hx, -hy}, c + Vec2{hx, -hy}, c + Vec2{hx, hy}, c + Vec2{-hx, hy}});
    return {};
}

}  // namespace ws
