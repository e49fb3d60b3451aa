/*
 * Describes a circle by its radius and offset, and refuses an unusable radius with a message
 * instead of filling in the shape.
 */
#include "platform/engine/physics2d/circle_collider2d.h"

#include <cmath>

namespace ws {

void CircleCollider2D::Describe(TypeInfo<CircleCollider2D>& t) {
    t.Field("radius", &CircleCollider2D::radius);
    t.Inherit<Collider2D>();
}

void CircleCollider2D::WriteShapeKey(std::vector<float>& key) const {
    key.insert(key.end(), {radius, offset.x, offset.y});
}

std::string CircleCollider2D::BuildLocalShape(LocalShape2D& out) const {
    // NaN fails the first test and infinity the second; a radius of 0 passes.
    if (!(radius >= 0) || !std::isfinite(radius))
        return "radius must be a number of at least 0, not " + std::to_string(radius);
    out.isCircle = true;
    out.center = offset;
    out.radius = radius;
    return {};
}

}  // namespace ws
