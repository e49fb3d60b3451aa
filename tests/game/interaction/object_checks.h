#pragma once
// Small looks at scene objects that the kitchen tests share: where an object is, whether its
// collider is on, and a position check to within a thousandth of a unit.

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/collider2d.h"

namespace ws::test {

inline Vec2 At(const GameObject& o) { return o.transform().position().xy(); }

inline bool ColliderOn(const GameObject& o) {
    const auto* c = o.GetComponent<Collider2D>();
    return c && c->enabled();
}

inline void ExpectAt(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

}  // namespace ws::test
