#pragma once
// A polygon collider: `points` in the object's local space, moved by `offset`, in either winding.
// Concave outlines are cut into convex pieces; an outline whose edges cross is reported and
// takes no part until it is corrected.

#include "platform/engine/physics2d/collider2d.h"

namespace ws {

class PolygonCollider2D final : public Collider2D {
public:
    std::vector<Vec2> points;

    static void Describe(TypeInfo<PolygonCollider2D>& t);

protected:
    void WriteShapeKey(std::vector<float>& key) const override;
    std::string BuildLocalShape(LocalShape2D& out) const override;
};

}  // namespace ws
