#pragma once
// Weak references to scene objects and components. A handle is an index plus a generation into
// the world's slot tables: once its target is destroyed, the slot's generation moves on and the
// handle resolves to null instead of dangling.

#include <cstdint>
#include <type_traits>

namespace ws {

class World;
class GameObject;
class Component;

struct SlotId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never used by a live slot: a default SlotId is null
    constexpr bool operator==(const SlotId&) const = default;
};

// Resolves slot ids; implemented by World.
GameObject* ResolveObject(const World* world, SlotId id);
Component* ResolveComponent(const World* world, SlotId id);
SlotId SlotOf(const GameObject& object);
SlotId SlotOf(const Component& component);
World* WorldOf(const GameObject& object);
World* WorldOf(const Component& component);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT(google-explicit-constructor): handles read like pointers
        if (target) {
            world_ = WorldOf(*target);
            id_ = SlotOf(*target);
        }
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : world_(other.world_), id_(other.id_) {}  // NOLINT

    T* get() const {
        if (!world_) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return ResolveObject(world_, id_);
        } else {
            return static_cast<T*>(ResolveComponent(world_, id_));
        }
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return world_ == o.world_ && id_ == o.id_; }
    bool operator==(const T* p) const { return get() == p; }
    SlotId id() const { return id_; }

private:
    template <class U>
    friend class Ref;
    World* world_ = nullptr;
    SlotId id_;
};

using ObjectRef = Ref<GameObject>;

}  // namespace ws
