#pragma once
// A rectangle collider: `size` in the object's local units, centred on `offset`; it turns and
// scales with the object.

#include "platform/engine/physics2d/collider2d.h"

namespace ws {

class BoxCollider2D final : public Collider2D {
public:
    Vec2 size{1, 1};

    static void Describe(TypeInfo<BoxCollider2D>& t);

protected:
    void WriteShapeKey(std::vector<float>& key) const override;
    std::string BuildLocalShape(LocalShape2D& out) const override;
};

}  // namespace ws
