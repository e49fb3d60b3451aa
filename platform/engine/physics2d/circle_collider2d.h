#pragma once
// A circle collider of `radius` around `offset`. Under a non-uniform scale it stays a circle and
// takes the larger of the two axis scales.

#include "platform/engine/physics2d/collider2d.h"

namespace ws {

class CircleCollider2D final : public Collider2D {
public:
    float radius = 0.5f;

    static void Describe(TypeInfo<CircleCollider2D>& t);

protected:
    void WriteShapeKey(std::vector<float>& key) const override;
    std::string BuildLocalShape(LocalShape2D& out) const override;
};

}  // namespace ws
