#pragma once
// A scene object: a name, an active flag, a transform and the components that give it behaviour.
// Objects are created and destroyed through the World, which owns them.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/transform.h"

namespace ws {

using SceneId = int;
constexpr SceneId kSurvivorScene = -1;  // objects that outlive scene loads

class GameObject {
public:
    GameObject(World& world, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SceneId scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Adds a component; it is created (OnCreate, OnEnable) at once when the object is active.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->hooks_ = Component::HooksOf<T>();
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    Component& Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = c->template As<T>(); t && !c->destroyRequested_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = c->template As<T>(); t && !c->destroyRequested_) out.push_back(t);
        return out;
    }
    // Depth first, this object included; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->gameObject().template GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().template GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Moves the object (made a root first) into the scene of survivors.
    void DontDestroyOnLoad();
    bool destroyRequested() const { return destroyRequested_; }
    SlotId slot() const { return slot_; }

private:
    friend class World;
    friend class Transform;
    void RefreshActiveInHierarchy(bool parentActive);

    World* world_;
    std::string name_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    SlotId slot_;
    SceneId scene_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set once the world places the object
    bool destroyRequested_ = false;
    bool placed_ = false;             // staging objects of a scene load are not placed yet
};

}  // namespace ws
