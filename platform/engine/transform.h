#pragma once
// Position, rotation (Euler degrees) and scale of a scene object, relative to its parent, with
// the world transform cached and recomputed only after a change up the chain.

#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace ws {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Vec3 localEulerAngles() const { return localEuler_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalEulerAngles(Vec3 e);
    void SetLocalScale(Vec3 s);

    Vec3 position() const { return LocalToWorld().t; }
    void SetPosition(Vec3 worldPosition);
    // World rotation as the sum of the chain's Euler angles: exact for the turns about z that a
    // 2D scene uses.
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 worldEuler);
    Vec3 lossyScale() const;

    const Affine& LocalToWorld() const;
    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().Apply(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return LocalToWorld().Inverse().Apply(world); }

    Transform* parent() const { return parent_; }
    // Keeps the world position, rotation and scale by default, as a drag onto a new parent expects.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(1u << 30)); }
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform& root();

    // Bumped on every change of this transform or one above it; lets renderers and colliders
    // cache what they derive from it.
    uint64_t version() const;

private:
    friend class World;
    friend class GameObject;
    void MarkDirty();
    void DetachFromParent();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_;
    Vec3 localEuler_;
    Vec3 localScale_ = Vec3::One();
    mutable Affine world_;
    mutable bool dirty_ = true;
    mutable uint64_t version_ = 1;
};

}  // namespace ws
