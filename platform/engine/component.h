#pragma once
// The base of every unit of behaviour. The runtime calls the hooks below at fixed points of the
// frame (see World::Frame); a component overrides the ones it needs.

#include <cstdint>
#include <string_view>

#include "platform/engine/handle.h"
#include "platform/engine/routine.h"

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
    World* world_ = nullptr;
    GameObject* object_ = nullptr;
    const TypeInfoBase* type_ = nullptr;
    SlotId slot_;
    uint64_t order_ = 0;          // creation order, for deterministic iteration
    size_t listIndex_ = 0;        // position in the world's creation-order list
    bool enabled_ = true;
    bool created_ = false;        // OnCreate ran
    bool started_ = false;        // OnFirstFrame ran
    bool live_ = false;           // OnEnable ran without a matching OnDisable
    bool destroyRequested_ = false;
    bool startQueued_ = false;
};

}  // namespace ws
