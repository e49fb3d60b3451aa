#pragma once
// The base of the 2D colliders: a box, circle or polygon on a scene object, used for trigger
// contacts (ContactSystem) and for finding the object under a press (PressRouter). There are no
// rigid bodies: a collider follows its object's transform, and moving the object moves it.
//
// A collider takes part while it is enabled and its object is active; its shape is taken from the
// transform and its fields as they are when asked, so an edit to `offset` or `size` counts from the
// next query or fixed step on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_registry.h"

namespace ws {

struct ColliderShape;  // the world-space shape, kept in the collider's source file

// A collider's shape in its object's local space, offset included: a circle, or convex pieces
// (counter-clockwise, at most 8 corners each).
struct LocalShape2D {
    bool isCircle = false;
    Vec2 center;
    float radius = 0;
    std::vector<std::vector<Vec2>> pieces;
};

class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    Vec2 offset;             // the shape's centre, relative to the object in its local space
    bool isTrigger = false;  // contacts are reported only for pairs with at least one trigger

    // World-space bounds of the shape; an empty shape (scale 0, bad data) has zero size at the
    // object's position.
    Rect bounds() const;
    // The exact shape, not its bounds.
    bool ContainsPoint(Vec2 worldPoint) const;
    bool Overlaps(const Collider2D& other) const;

    static void Describe(TypeInfo<Collider2D>& t);

    void OnCreate() final;
    void OnDestroy() final;

protected:
    // The values that define the local shape, so that an edit is noticed by comparing them.
    virtual void WriteShapeKey(std::vector<float>& key) const = 0;
    // Builds the local shape; returns an error text for shape data that cannot be used (the
    // collider then takes no part until its data changes).
    virtual std::string BuildLocalShape(LocalShape2D& out) const = 0;

private:
    friend class ContactSystem;
    friend class ColliderRegistry;
    // Brings the world shape up to date with the transform and the fields.
    const ColliderShape& Shape() const;
    static bool ShapesOverlap(const ColliderShape& a, const ColliderShape& b);

    mutable std::unique_ptr<ColliderShape> shape_;
    uint32_t serial_ = 0;  // creation order among colliders, for ordering contacts
    size_t registryIndex_ = 0;
    bool registered_ = false;
    // Kept by the contact system.
    int32_t proxy_ = -1;
    uint32_t proxyRevision_ = 0;
    std::vector<uint32_t> pairs_;  // where its pairs are in the contact system's list
};

// Every created, not yet destroyed collider of a world, in creation order (disabled and inactive
// ones included). A world service the colliders keep up to date themselves.
class ColliderRegistry {
public:
    static ColliderRegistry& Of(World& world);
    static const ColliderRegistry* Find(const World& world);

    template <class F>
    void ForEach(F&& f) const {
        for (size_t i = 0; i < list_.size(); ++i)
            if (Collider2D* c = list_[i]) f(*c);
    }
    size_t size() const { return list_.size() - holes_; }

private:
    friend class Collider2D;
    void Add(Collider2D& c);
    void Remove(Collider2D& c);

    std::vector<Collider2D*> list_;
    size_t holes_ = 0;
    uint32_t nextSerial_ = 1;
};

}  // namespace ws
