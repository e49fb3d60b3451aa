#pragma once
// Small looks at scene objects that the kitchen tests share: where an object is, whether its
// collider is on and whether it is offered to the finger, a position check to within a thousandth
// of a unit, where the hint hand is, and the dish selection's lock that a finished dish opens.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "game/flow/rewarded_video.h"
#include "game/interaction/drag_component.h"
#include "game/interaction/hint_pointer.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/world.h"

namespace ws::test {

inline Vec2 At(const GameObject& o) { return o.transform().position().xy(); }

inline bool ColliderOn(const GameObject& o) {
    const auto* c = o.GetComponent<Collider2D>();
    return c && c->enabled();
}

// A drag on the object lets the finger take it.
inline bool Offered(const GameObject& o) {
    const auto* drag = o.GetComponent<DragComponent>();
    return drag && drag->AllowToDrag;
}

inline void ExpectAt(Vec3 actual, Vec3 expected, const std::string& what, double within = 1e-3) {
    EXPECT_NEAR(actual.x, expected.x, within) << what;
    EXPECT_NEAR(actual.y, expected.y, within) << what;
}
inline void ExpectAt(const GameObject& o, Vec3 expected, const std::string& what, float within = 1e-3f) {
    ExpectAt(o.transform().position(), expected, what, within);
}
inline void ExpectAt(const GameObject& o, Vec3 expected) { ExpectAt(o, expected, o.name()); }

// The hint hand (`hint`, the object with the HintPointer) is showing.
inline bool HintShown(const GameObject& hint) { return hint.GetComponent<HintPointer>()->shown(); }

// The hint hand shows, with its point on the object (it follows it there).
inline bool HintOn(const GameObject& hint, const GameObject& object) {
    const Vec3 h = hint.transform().position(), o = object.transform().position();
    return HintShown(hint) && std::abs(h.x - o.x) < 1e-3f && std::abs(h.y - o.y) < 1e-3f;
}

// The hint hand is hidden, parked at `at`.
inline bool HintParked(const GameObject& hint, Vec3 at) {
    const Vec3 h = hint.transform().position();
    return !HintShown(hint) && std::abs(h.x - at.x) < 1e-4f && std::abs(h.y - at.y) < 1e-4f;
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
