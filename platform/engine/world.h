#pragma once
// The world owns every scene object and component, the clock, the scheduler, the tweens and the
// services, and runs the frame. Pass it in; nothing here is global.
//
// One frame, in order:
//   1. the main-thread queue       6. Update
//   2. input (systems)             7. delayed calls, then timed sequences
//   3. OnFirstFrame of new ones    8. tweens and their completion actions
//   4. fixed steps (FixedUpdate,   9. deferred destruction, then a requested scene load
//      then systems: contacts)    10. render (systems)
//   5. pointer routing (systems)
//
// While the app is paused (the window minimised or hidden, a phone's background, a full-screen
// ad over the game) the game stands still, as a suspended app does: steps 3 to 8 do not run and
// game time does not advance, so tweens, delayed calls, timed sequences, contacts and Update wait.
// The main-thread queue still drains (an ad's callbacks arrive), input is still read (whatever
// covers the game takes it), and real time goes on: a wait given in real seconds that ran out
// during the pause ends on the first frame after it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/services.h"
#include "platform/engine/settings.h"
#include "platform/engine/system.h"
#include "platform/engine/time.h"
#include "platform/engine/type_slot.h"

namespace ws {

class Tweens;

class World {
public:
    explicit World(uint64_t seed = 1);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // --- objects ---
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // A staged object takes part in nothing until Commit; a scene load builds its objects staged
    // so that a bad file leaves the running scene untouched.
    GameObject& CreateStagedObject(std::string name, Transform* parent = nullptr);
    void Commit(GameObject& stagedRoot);
    void Discard(GameObject& stagedRoot);
    // Deferred to the end of the frame (step 9).
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // The first active object with this name, in hierarchy order.
    GameObject* Find(std::string_view name) const;
    // Root objects of the active scene, then the survivors, in hierarchy order.
    std::vector<GameObject*> RootObjects() const;
    // The same roots in the same order, visited without making a list (the frame's walks).
    template <class F>
    void ForEachRoot(F&& f) const {
        for (GameObject* r : roots_)
            if (r->scene() != kSurvivorScene) f(*r);
        for (GameObject* r : roots_)
            if (r->scene() == kSurvivorScene) f(*r);
    }
    size_t ObjectCount() const { return liveObjects_; }

    // --- the frame ---
    void Frame(double realDeltaSeconds);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    // The app is paused while any reason holds ("window", "ad", ...); components and systems
    // hear OnAppPause when the first reason comes and when the last one goes.
    void SetAppPaused(bool paused, std::string_view reason = "app");
    bool appPaused() const { return !pauseReasons_.empty(); }

    // --- runtime parts ---
    Scheduler& scheduler() { return scheduler_; }
    Tweens& tweens() { return *tweens_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    SceneManager& scenes() { return scenes_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Settings& settings() { return *settings_; }
    void SetSettings(std::unique_ptr<Settings> settings);

    // Systems run in the order they were added; the world owns them.
    template <class T>
    T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems_.push_back(std::move(system));
        foundSystems_.clear();
        return ref;
    }
    // Looked up once per type and remembered until a system is added: systems are asked for
    // many times a frame.
    template <class T>
    T* FindSystem() const {
        const size_t slot = TypeSlot<T>();
        if (slot >= foundSystems_.size()) foundSystems_.resize(slot + 1);
        FoundSystem& found = foundSystems_[slot];
        if (!found.known) {
            found = {true, nullptr};
            for (auto& s : systems_)
                if (auto* t = dynamic_cast<T*>(s.get())) {
                    found.typed = t;
                    break;
                }
        }
        return static_cast<T*>(found.typed);
    }

    // Services by interface type (reachability, the URL opener, audio, http, ad networks, ...).
    template <class T>
    void Provide(std::shared_ptr<T> service) {
        const size_t slot = TypeSlot<T>();
        if (slot >= services_.size()) services_.resize(slot + 1);
        services_[slot] = std::move(service);
    }
    template <class T>
    T* Service() const {
        const size_t slot = TypeSlot<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot].get()) : nullptr;
    }
    template <class T>
    std::shared_ptr<T> SharedService() const {
        const size_t slot = TypeSlot<T>();
        return slot < services_.size() ? std::static_pointer_cast<T>(services_[slot]) : nullptr;
    }

    // Quitting and keeping the screen awake are requests the backend acts on.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void SetKeepScreenAwake(bool on) { keepAwake_ = on; }
    bool keepScreenAwake() const { return keepAwake_; }

    // Components in creation order (destroyed ones skipped); for systems that scan them.
    template <class F>
    void ForEachComponent(F&& f) const {
        const size_t n = components_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = components_[i];
            if (c && !c->destroyRequested_) f(*c);
        }
    }

    // The components that are a T (or derive from one), in creation order, skipping destroyed ones
    // as ForEachComponent does. Each type's list is kept and made again only after components came
    // or went, so a scan made every frame (the automated player's) costs its matches, not a type
    // check of every component in the world.
    template <class T, class F>
    void ForEachComponentOf(F&& f) const {
        TypedComponents& list = TypedList(TypeSlot<T>(), [](Component& c) -> void* { return dynamic_cast<T*>(&c); });
        if (list.walking) {  // a walk of the same type inside this one: its list must hold still
            ForEachComponent([&](Component& c) {
                if (T* t = dynamic_cast<T*>(&c)) f(*t);
            });
            return;
        }
        struct Walk {  // the list may be made again once this walk ends, however it ends
            TypedComponents& list;
            explicit Walk(TypedComponents& l) : list(l) { list.walking = true; }
            ~Walk() { list.walking = false; }
        } walk(list);
        const size_t n = list.items.size();
        for (size_t i = 0; i < n; ++i) {
            // Looked up by slot, so a component destroyed by f earlier in this walk is skipped.
            const Component* c = ResolveComponent(list.items[i].slot);
            if (c && !c->destroyRequested_) f(*static_cast<T*>(list.items[i].typed));
        }
    }

    // Slot lookups behind Ref<T>.
    GameObject* ResolveObject(SlotId id) const;
    Component* ResolveComponent(SlotId id) const;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;

    struct ObjectSlot {
        std::unique_ptr<GameObject> object;  // the world owns every object through its slot
        uint32_t generation = 1;
    };
    struct ComponentSlot {
        Component* component = nullptr;      // owned by its object
        uint32_t generation = 1;
    };

    struct TypedComponents {
        struct Item {
            SlotId slot;
            void* typed;  // the component as a T
        };
        uint64_t madeAt = 0;  // componentsVersion_ when the list was made
        bool walking = false;
        std::vector<Item> items;
    };
    TypedComponents& TypedList(size_t typeSlot, void* (*as)(Component&)) const;

    GameObject& NewObject(std::string name, Transform* parent, bool staged);
    void Place(GameObject& object, SceneId scene);
    void RegisterComponent(Component& c);
    void OnActiveChanged(GameObject& object);
    void Activate(GameObject& object);
    void Deactivate(GameObject& object);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void RunFirstFrames();
    void RunFixedSteps();
    void RunGameSteps(double realDeltaSeconds);
    void ProcessDestroyQueue();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    void UnloadScene(SceneId scene);
    void Compact();
    void CollectHierarchy(GameObject& object, std::vector<GameObject*>& out) const;

    Time time_;
    Log log_;
    Random random_;
    MainThreadQueue mainThread_;
    Scheduler scheduler_;
    std::unique_ptr<Tweens> tweens_;
    SceneManager scenes_;
    std::unique_ptr<Settings> settings_;
    std::vector<std::unique_ptr<System>> systems_;
    struct FoundSystem {
        bool known = false;
        void* typed = nullptr;  // the system as the type asked for
    };
    mutable std::vector<FoundSystem> foundSystems_;  // by TypeSlot
    std::vector<std::shared_ptr<void>> services_;    // by TypeSlot

    std::vector<ObjectSlot> objectSlots_;
    std::vector<uint32_t> freeObjectSlots_;
    std::vector<ComponentSlot> componentSlots_;
    std::vector<uint32_t> freeComponentSlots_;
    std::vector<GameObject*> roots_;                 // placed root objects, hierarchy order
    std::vector<Component*> components_;             // creation order; null where destroyed
    std::vector<Component*> updating_;               // the same, of those whose type updates
    std::vector<Component*> fixedUpdating_;          // ... whose type takes fixed steps
    uint64_t componentsVersion_ = 1;                 // changes whenever a component comes or goes
    mutable std::vector<TypedComponents> typed_;     // by TypeSlot
    std::vector<Component*> firstFrameQueue_;
    std::vector<SlotId> destroyObjects_;
    std::vector<SlotId> destroyComponents_;
    size_t liveObjects_ = 0;
    uint64_t nextOrder_ = 1;
    std::vector<std::string> pauseReasons_;
    bool quitRequested_ = false;
    bool keepAwake_ = false;
    bool needsCompact_ = false;
    bool unloadingScene_ = false;
};

}  // namespace ws
