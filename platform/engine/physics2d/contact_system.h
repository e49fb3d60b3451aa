#pragma once
// Trigger contacts between 2D colliders, computed on every fixed step.
//
//   enter  the first step a pair overlaps: when they meet, when either collider or its object is
//          enabled or activated while they already overlap, and when an object is moved or
//          re-parented into overlap;
//   stay   every later step while they overlap (so a contact's count follows the fixed-step rate);
//   exit   the first step they no longer overlap, or one side was disabled or deactivated; at
//          once when one side is destroyed.
//
// A pair is reported only when at least one of the two is a trigger; colliders on one object
// never pair. Each event goes to every active and enabled component of both objects, each told
// the other collider. Events are collected during the step and delivered after it, ordered by the
// pair's creation order, so handlers may enable, disable, move or destroy anything: an event
// whose collider stopped taking part meanwhile is dropped (an enter that never arrived is followed
// by no exit), and nothing is called on a component or object whose destruction is pending.

#include <cstddef>
#include <memory>

#include "platform/engine/system.h"

namespace ws {

class Collider2D;
class World;

class ContactSystem : public System {
public:
    // Adds the system to the world unless it is there already.
    static ContactSystem& Install(World& world);

    ContactSystem();
    ~ContactSystem() override;

    void FixedStep(World& world) override;

    // Whether the pair was in contact after the last step.
    bool IsTouching(const Collider2D& a, const Collider2D& b) const;
    size_t touchingCount() const;

private:
    friend class Collider2D;
    void ColliderDestroyed(Collider2D& collider);

    struct Impl;  // keeps Box2D out of this header
    std::unique_ptr<Impl> impl_;
};

}  // namespace ws
