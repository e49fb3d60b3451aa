#pragma once
// Small looks at scene objects that the kitchen tests share: where an object is, whether its
// collider is on, a position check to within a thousandth of a unit, and the dish selection's lock
// that a finished dish opens.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "game/flow/rewarded_video.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"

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

// On the dish selection: the lock button named after `key` (it covers the dish it keeps), or null.
inline const GameObject* DishLock(World& world, std::string_view key) {
    const GameObject* lock = nullptr;
    world.ForEachComponent([&](Component& c) {
        if (const auto* locks = dynamic_cast<const RewardedVideo*>(&c))
            for (const auto& button : locks->rewardedBtn)
                if (button && button->gameObject().name() == key) lock = &button->gameObject();
    });
    return lock;
}

}  // namespace ws::test
