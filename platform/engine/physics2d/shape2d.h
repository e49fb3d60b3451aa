#pragma once
// The world-space shape of a collider, in Box2D's collision types. Only the collider and the
// contact system see this header, so Box2D stays out of everything the game includes.

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>

#include <cstdint>
#include <vector>

#include "platform/engine/physics2d/collider2d.h"

namespace ws {

struct ColliderShape {
    // What the local shape was built from, to notice edits.
    std::vector<float> key;
    std::vector<float> scratchKey;
    bool built = false;
    LocalShape2D local;
    bool localUsable = false;

    // The world shape, rebuilt when the transform or the local shape changed.
    uint64_t transformVersion = 0;
    uint32_t revision = 0;  // bumped on every rebuild
    bool empty = true;
    bool isCircle = false;
    b2CircleShape circle;
    std::vector<b2PolygonShape> polygons;
    b2AABB aabb{};
    b2Vec2 motion{0, 0};  // how far the bounds' centre moved at the last rebuild
    std::vector<Vec2> scratchPoints;
};

}  // namespace ws
