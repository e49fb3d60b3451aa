#pragma once
// The base of every unit of behaviour. The runtime calls the hooks below at fixed points of the
// frame (see World::Frame); a component overrides the ones it needs.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/engine/type_slot.h"

namespace ws {

class Transform;
class Collider2D;
struct PointerEvent;
struct TypeInfoBase;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    World& world() const { return *world_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // The registered type, or null for a type that never described itself.
    const TypeInfoBase* type() const { return type_; }
    std::string_view TypeName() const;
    SlotId slot() const { return slot_; }

    // This component as a T, or null: a dynamic_cast, but a type it was once found not to be is
    // answered at once (GetComponent asks far more often than it finds).
    template <class T>
    T* As() {
        const size_t target = TypeSlot<T>();
        if (failedCasts_ && failedCasts_->Known(target)) return nullptr;
        T* t = dynamic_cast<T*>(this);
        if (!t && failedCasts_) failedCasts_->Learn(target);
        return t;
    }

    // Delayed calls by method name, in game time. The name is resolved now: an unknown name is
    // logged as an error naming the type and nothing is scheduled. Delayed calls still fire while
    // the object is inactive; destruction or a cancel stops them.
    void Invoke(std::string_view method, float delaySeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    // Timed sequences: they run to their first wait at once, and stop when the object becomes
    // inactive or the component is destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // --- hooks, called by the runtime ---
    virtual void OnCreate() {}       // the first time the object is active in the hierarchy
    virtual void OnEnable() {}       // each time it becomes active and enabled
    virtual void OnFirstFrame() {}   // once, at the start of its first frame, before Update
    virtual void Update() {}         // every frame while active and enabled
    virtual void FixedUpdate() {}    // every fixed step while active and enabled
    virtual void OnPressBegin(const PointerEvent&) {}
    virtual void OnPressDrag(const PointerEvent&) {}
    virtual void OnPressEnd(const PointerEvent&) {}
    virtual void OnTriggerEnter(Collider2D&) {}
    virtual void OnTriggerStay(Collider2D&) {}
    virtual void OnTriggerExit(Collider2D&) {}
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnDisable() {}      // each time it stops being active and enabled
    virtual void OnDestroy() {}      // once, if OnCreate ran

private:
    friend class World;
    friend class GameObject;
    friend class TypeRegistry;
    // The per-frame hooks its type overrides, when the type was known where the component was
    // made (AddComponent, a scene's type); the world calls only those. Not known: both.
    enum Hook : uint8_t { kUpdates = 1, kFixedUpdates = 2 };
    template <class T>
    static constexpr uint8_t HooksOf();

    World* world_ = nullptr;
    GameObject* object_ = nullptr;
    const TypeInfoBase* type_ = nullptr;
    FailedCasts* failedCasts_ = nullptr;  // its type's, when it has a registered type
    SlotId slot_;
    uint64_t order_ = 0;          // creation order, for deterministic iteration
    size_t listIndex_ = 0;        // position in the world's creation-order list
    size_t updateIndex_ = 0;      // ... in its list of those that update, if it is in it
    size_t fixedIndex_ = 0;       // ... in its list of those that take fixed steps, if it is in it
    uint8_t hooks_ = kUpdates | kFixedUpdates;
    bool enabled_ = true;
    bool created_ = false;        // OnCreate ran
    bool started_ = false;        // OnFirstFrame ran
    bool live_ = false;           // OnEnable ran without a matching OnDisable
    bool destroyRequested_ = false;
    bool startQueued_ = false;
};

template <class T>
constexpr uint8_t Component::HooksOf() {
    // &T::Update names Component's own hook unless a class on the way down overrides it; an
    // override it cannot name (private, or two bases) counts as one.
    uint8_t hooks = 0;
    if constexpr (requires { &T::Update; }) {
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) hooks |= kUpdates;
    } else {
        hooks |= kUpdates;
    }
    if constexpr (requires { &T::FixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
            hooks |= kFixedUpdates;
    } else {
        hooks |= kFixedUpdates;
    }
    return hooks;
}

}  // namespace ws
