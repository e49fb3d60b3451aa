/*
 * Owns the game objects and their components and drives them frame by frame, through creation,
 * activation, updates, pausing and destruction. Both kinds live in numbered slots with a
 * generation, and a handle resolves while its generation still matches, so a queued id can outlast
 * what it names. Destroy just queues; the frame carries it out after the game steps, leaving null
 * entries in the component lists for Compact to close. The GameObject, Component and Transform
 * methods at the end call back into the world where roots, activation or scheduling are affected.
 */
#include "platform/engine/world.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/memory_settings.h"
#include "platform/engine/static_state.h"
#include "platform/engine/tween.h"
#include "platform/engine/type_registry.h"

namespace ws {

// --- handle resolution ---

GameObject* ResolveObject(const World* world, SlotId id) { return world->ResolveObject(id); }
Component* ResolveComponent(const World* world, SlotId id) { return world->ResolveComponent(id); }
SlotId SlotOf(const GameObject& object) { return object.slot(); }
SlotId SlotOf(const Component& component) { return component.slot(); }
World* WorldOf(const GameObject& object) { return &object.world(); }
World* WorldOf(const Component& component) { return &component.world(); }

// A stale handle gives null instead of the slot's new occupant: {3, 1} stops resolving once slot 3
// is released and its generation becomes 2, even when another object has moved in.
GameObject* World::ResolveObject(SlotId id) const {
    if (id.index >= objectSlots_.size()) return nullptr;
    const ObjectSlot& s = objectSlots_[id.index];
    return s.generation == id.generation ? s.object.get() : nullptr;
}

Component* World::ResolveComponent(SlotId id) const {
    if (id.index >= componentSlots_.size()) return nullptr;
    const ComponentSlot& s = componentSlots_[id.index];
    return s.generation == id.generation ? s.component : nullptr;
}

// --- construction ---

World::World(uint64_t seed)
    : random_(seed),
      scheduler_(*this),
      tweens_(std::make_unique<Tweens>(*this)),
      scenes_(*this),
      settings_(std::make_unique<MemorySettings>()) {
    ResetStaticState();
}

World::~World() {
    // Tear the scene down with its hooks, as quitting does, then drop what is left.
    std::vector<GameObject*> roots = roots_;
    for (GameObject* r : roots)
        if (ResolveObject(r->slot_)) DestroyNow(*r);
    // Staged objects that were not committed are in no root list, so they are picked up from the
    // slots.
    for (auto& slot : objectSlots_)
        if (slot.object) DestroyNow(*slot.object);
    // Cleared after the objects, because destroying a component still calls the scheduler to
    // cancel its calls and routines.
    scheduler_.Clear();
    tweens_->KillAll();
    foundSystems_.clear();
    systems_.clear();
}

void World::SetSettings(std::unique_ptr<Settings> settings) { settings_ = std::move(settings); }

// --- objects ---

GameObject& World::NewObject(std::string name, Transform* parent, bool staged) {
    // Reuses the slot released last. Its generation was already raised at release, so handles to
    // the former object stay dead.
    uint32_t index;
    if (!freeObjectSlots_.empty()) {
        index = freeObjectSlots_.back();
        freeObjectSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(objectSlots_.size());
        objectSlots_.emplace_back();
    }
    ObjectSlot& slot = objectSlots_[index];
    slot.object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& o = *slot.object;
    o.slot_ = {index, slot.generation};
    ++liveObjects_;
    // A child takes scene and placement from its parent, so anything created under a staged object
    // is staged too and stays inactive. A staged object without a parent joins no root list until
    // Commit.
    if (parent) {
        GameObject& p = parent->gameObject();
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o.transform_);
        o.scene_ = p.scene_;
        o.placed_ = p.placed_;
        o.activeInHierarchy_ = o.placed_ && p.activeInHierarchy_ && o.activeSelf_;
    } else if (!staged) {
        o.scene_ = scenes_.activeId_;
        o.placed_ = true;
        o.activeInHierarchy_ = o.activeSelf_;
        roots_.push_back(&o);
    }
    return o;
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false);
}

GameObject& World::CreateStagedObject(std::string name, Transform* parent) {
    // A placed parent would make NewObject place the child at once and defeat the staging.
    assert(!parent || !parent->gameObject().placed_);
    return NewObject(std::move(name), parent, true);
}

void World::Commit(GameObject& stagedRoot) {
    if (stagedRoot.placed_) return;
    std::vector<GameObject*> tree;
    CollectHierarchy(stagedRoot, tree);
    // The whole tree is marked before any hook runs, since OnActiveChanged works out activity from
    // placed_ and treats an unplaced object as inactive.
    for (GameObject* o : tree) {
        o->placed_ = true;
        o->scene_ = scenes_.activeId_;
    }
    if (!stagedRoot.transform_.parent_) roots_.push_back(&stagedRoot);
    // Components attached while staged get their OnCreate and OnEnable here, with the rest of the
    // tree already in place.
    OnActiveChanged(stagedRoot);
}

void World::Discard(GameObject& stagedRoot) { DestroyNow(stagedRoot); }

void World::CollectHierarchy(GameObject& object, std::vector<GameObject*>& out) const {
    // Parents are listed before their children. OnActiveChanged depends on this order, and
    // DestroyNow walks it backwards to reach children first.
    out.push_back(&object);
    for (Transform* c : object.transform_.children_) CollectHierarchy(c->gameObject(), out);
}

// Marks and queues; hooks and release wait for ProcessDestroyQueue. The queue holds slot ids, not
// pointers, so an object that went earlier with its parent simply fails to resolve. The flag keeps
// a second call from queueing it again.
void World::Destroy(GameObject& object) {
    if (object.destroyRequested_) return;
    object.destroyRequested_ = true;
    destroyObjects_.push_back(object.slot_);
}

void World::Destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    destroyComponents_.push_back(component.slot_);
}

// Searches depth first in sibling order. Entries are pushed in reverse so the first is popped
// first: roots A and B go on as B, A, and A's whole subtree is searched before B. An inactive
// object hides everything below it.
GameObject* World::Find(std::string_view name) const {
    std::vector<GameObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy_) continue;
        if (o->name_ == name) return o;
        auto& ch = o->transform_.children_;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    return nullptr;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    ForEachRoot([&](GameObject& r) { out.push_back(&r); });
    return out;
}

// --- components and activation ---

void World::RegisterComponent(Component& c) {
    uint32_t index;
    if (!freeComponentSlots_.empty()) {
        index = freeComponentSlots_.back();
        freeComponentSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(componentSlots_.size());
        componentSlots_.emplace_back();
    }
    ComponentSlot& slot = componentSlots_[index];
    slot.component = &c;
    c.slot_ = {index, slot.generation};
    c.order_ = nextOrder_++;
    // The component remembers its place in each list, so removal is a null write at that index
    // instead of a search. Compact rewrites these indices whenever it moves entries.
    c.listIndex_ = components_.size();
    components_.push_back(&c);
    // The hook flags must be set before registration, as the registry's create function does,
    // because the per-frame lists are chosen here. DestroyComponentNow reads the same flags to
    // find the entries again, so they must not change in between.
    if (c.hooks_ & Component::kUpdates) {
        c.updateIndex_ = updating_.size();
        updating_.push_back(&c);
    }
    if (c.hooks_ & Component::kFixedUpdates) {
        c.fixedIndex_ = fixedUpdating_.size();
        fixedUpdating_.push_back(&c);
    }
    // Makes the cached typed lists out of date; TypedList rebuilds one when it is next asked for.
    ++componentsVersion_;
}

World::TypedComponents& World::TypedList(size_t typeSlot, void* (*as)(Component&)) const {
    // The cache is indexed by type slot and grows on demand.
    if (typeSlot >= typed_.size()) typed_.resize(typeSlot + 1);
    TypedComponents& list = typed_[typeSlot];
    // A list being walked is handed back even when out of date, because a rebuild would clear the
    // items under the walk. Each entry carries its slot id, by which a component destroyed
    // meanwhile can be told from a live one.
    if (list.madeAt == componentsVersion_ || list.walking) return list;
    list.items.clear();
    for (Component* c : components_)
        if (c)
            if (void* typed = as(*c)) list.items.push_back({c->slot_, typed});
    list.madeAt = componentsVersion_;
    return list;
}

void World::EnableComponent(Component& c) {
    if (c.live_ || c.destroyRequested_) return;
    // Set before the hook, so that a nested enable returns at once and a disable from inside
    // OnEnable takes effect.
    c.live_ = true;
    // OnFirstFrame runs once per component. started_ rules out a repeat after it has run, and
    // startQueued_ prevents a second entry when the component is switched off and on again before
    // the queue is processed.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        firstFrameQueue_.push_back(&c);
    }
    c.OnEnable();
}

void World::DisableComponent(Component& c) {
    if (!c.live_) return;
    // Cleared first, so a nested call from OnDisable returns at once and the hook runs once per
    // enable.
    c.live_ = false;
    c.OnDisable();
}

void World::OnActiveChanged(GameObject& object) {
    // Collect first: a hook may re-parent, activate or destroy objects while we walk.
    std::vector<GameObject*> tree;
    CollectHierarchy(object, tree);
    for (GameObject* o : tree) {
        if (!ResolveObject(o->slot_)) continue;
        const Transform* p = o->transform_.parent_;
        // The parent comes earlier in the tree, so its flag is already up to date here. A root
        // counts as having an active parent.
        const bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
        const bool active = o->placed_ && o->activeSelf_ && parentActive;
        // Objects whose result stays the same get no hooks: a child that is switched off itself is
        // inactive before and after its parent is turned on.
        if (active == o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = active;
        if (active) Activate(*o);
        else Deactivate(*o);
    }
}

void World::Activate(GameObject& o) {
    // Goes by index and reads the size afresh, because OnCreate may attach more components and
    // grow the vector. Those have run their hooks in Attach already, and created_ and live_ keep
    // this loop from repeating them.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // An earlier component's hook may have switched the object off; the remaining ones then
        // wait for the next activation.
        if (!o.activeInHierarchy_) return;
        if (c.destroyRequested_) continue;
        // OnCreate comes with the first activation of the object, even for a disabled component.
        // OnEnable also needs enabled_.
        if (!c.created_) {
            c.created_ = true;
            c.OnCreate();
        }
        if (c.enabled_ && o.activeInHierarchy_) EnableComponent(c);
    }
}

void World::Deactivate(GameObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        DisableComponent(c);
        // Deactivation ends the component's routines, but its pending Invoke calls are not
        // cancelled here; DestroyComponentNow does that.
        scheduler_.StopAll(c);
    }
}

void World::RunFirstFrames() {
    if (firstFrameQueue_.empty()) return;
    std::vector<Component*> queue;
    // Components enabled by an OnFirstFrame hook go into the now empty member queue and wait for
    // the next run, so the loop below walks a fixed list.
    queue.swap(firstFrameQueue_);
    for (Component* c : queue) {
        // Cleared for skipped entries too; otherwise a component switched off before its first
        // frame could not be queued again when it is enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->live_ || c->destroyRequested_) continue;
        c->started_ = true;
        c->OnFirstFrame();
    }
    // Keep the capacity of the queue we swapped out if nothing new arrived meanwhile.
    if (firstFrameQueue_.empty()) {
        queue.clear();
        firstFrameQueue_.swap(queue);
    }
}

// --- destruction ---

void World::DestroyComponentNow(Component& c) {
    // A slot that no longer points back at the component means it was already torn down. This
    // function runs the hooks and gives up the slot, but the memory still belongs to the object's
    // components_ and is released by the caller.
    if (ResolveComponent(c.slot_) != &c) return;
    DisableComponent(c);
    // A component that had no OnCreate, because its object was not activated, gets no OnDestroy
    // either.
    if (c.created_) {
        c.created_ = false;
        c.OnDestroy();
    }
    // Comes after the hooks, so calls and routines that OnDisable or OnDestroy started are
    // cancelled as well.
    scheduler_.CancelInvoke(c);
    scheduler_.StopAll(c);
    if (c.startQueued_)
        firstFrameQueue_.erase(std::remove(firstFrameQueue_.begin(), firstFrameQueue_.end(), &c),
                               firstFrameQueue_.end());
    ComponentSlot& slot = componentSlots_[c.slot_.index];
    slot.component = nullptr;
    // A counter that wraps to 0 moves on to 1, so raising it does not produce generation 0.
    if (++slot.generation == 0) slot.generation = 1;
    freeComponentSlots_.push_back(c.slot_.index);
    // Entries are nulled instead of erased because a frame loop may be walking these lists by
    // index. Erasing would shift the later entries and make the loop miss one.
    components_[c.listIndex_] = nullptr;
    if (c.hooks_ & Component::kUpdates) updating_[c.updateIndex_] = nullptr;
    if (c.hooks_ & Component::kFixedUpdates) fixedUpdating_[c.fixedIndex_] = nullptr;
    needsCompact_ = true;
    ++componentsVersion_;
}

void World::DestroyNow(GameObject& root) {
    if (ResolveObject(root.slot_) != &root) return;
    std::vector<GameObject*> tree;
    CollectHierarchy(root, tree);
    // Disable everything first, then OnDestroy children before parents.
    for (GameObject* o : tree) {
        // With the flag set, a Destroy from a hook queues nothing for this object, and a component
        // attached now gets no OnCreate.
        o->destroyRequested_ = true;
        if (o->activeInHierarchy_) {
            o->activeInHierarchy_ = false;
            Deactivate(*o);
        }
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject& o = **it;
        // Finished components stay in the vector until the object itself is released below, so the
        // index loop stays valid and hooks of one component can still reach the memory of its
        // siblings.
        for (size_t i = 0; i < o.components_.size(); ++i) DestroyComponentNow(*o.components_[i]);
    }
    if (root.transform_.parent_) {
        root.transform_.DetachFromParent();
    } else if (!unloadingScene_) {  // an unload takes its roots off the list in one pass
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &root), roots_.end());
    }
    // Memory is released in a separate pass, once the hooks of the whole tree have run. The
    // generation is raised before the reset, so a handle to the object no longer resolves while
    // its destructor runs.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject& o = **it;
        const uint32_t index = o.slot_.index;
        ObjectSlot& slot = objectSlots_[index];
        if (++slot.generation == 0) slot.generation = 1;
        freeObjectSlots_.push_back(index);
        --liveObjects_;
        o.transform_.children_.clear();
        o.transform_.parent_ = nullptr;
        slot.object.reset();
    }
}

void World::ProcessDestroyQueue() {
    // OnDestroy may destroy more; loop until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<SlotId> comps;
        // Swapped out before the walk, so Destroy calls made by hooks land in the emptied queue
        // and are handled in the next round of the outer loop.
        comps.swap(destroyComponents_);
        for (SlotId id : comps) {
            Component* c = ResolveComponent(id);
            if (!c) continue;  // gone with its object already
            GameObject& o = c->gameObject();
            DestroyComponentNow(*c);
            // The object lives on without this component, so its owning pointer is erased here,
            // which frees the memory. When a whole object goes, DestroyNow leaves that to the
            // object's own release.
            std::erase_if(o.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        std::vector<SlotId> objs;
        objs.swap(destroyObjects_);
        for (SlotId id : objs)
            if (GameObject* o = ResolveObject(id)) DestroyNow(*o);
    }
}

void World::UnloadScene(SceneId scene) {
    std::vector<GameObject*> roots;
    // Roots are copied out first because hooks may change roots_ during the loop below. Objects
    // moved to kSurvivorScene do not match and stay.
    for (GameObject* r : roots_)
        if (r->scene_ == scene) roots.push_back(r);
    unloadingScene_ = true;
    for (GameObject* r : roots) DestroyNow(*r);
    unloadingScene_ = false;
    // Each destroyed root's entry comes before anything a hook created meanwhile (new roots go at
    // the end), so the first entry with its address is the one to drop, even if the address was
    // reused.
    std::sort(roots.begin(), roots.end());
    // Allows one drop per destroyed address. With roots at 16 and 32 destroyed and a new root
    // placed at 16 again, roots_ holds 16, 32, 16; the first two go and the last stays.
    std::vector<bool> dropped(roots.size(), false);
    std::erase_if(roots_, [&](GameObject* r) {
        const auto at = std::lower_bound(roots.begin(), roots.end(), r);
        if (at == roots.end() || *at != r) return false;
        const auto i = static_cast<size_t>(at - roots.begin());
        if (dropped[i]) return false;
        dropped[i] = true;
        return true;
    });
}

void World::Compact() {
    if (!needsCompact_) return;
    // Closes the gaps in place and keeps the order: a, null, b becomes a, b, and b's stored index
    // goes from 2 to 1. The write position does not pass the read position, so no entry is
    // overwritten before it is read.
    const auto compact = [](std::vector<Component*>& list, size_t Component::*index) {
        size_t keep = 0;
        for (Component* c : list) {
            if (!c) continue;
            c->*index = keep;
            list[keep++] = c;
        }
        list.resize(keep);
    };
    compact(components_, &Component::listIndex_);
    compact(updating_, &Component::updateIndex_);
    compact(fixedUpdating_, &Component::fixedIndex_);
    needsCompact_ = false;
}

// --- the frame ---

void World::RunFixedSteps() {
    // Absorbs rounding from adding the step again and again, which could otherwise put off a step
    // that is due now. With a step of 0.02 and game time at 0.05, starting from 0, steps run at
    // 0.02 and 0.04 and the remaining 0.01 carries over.
    constexpr double kEpsilon = 1e-9;
    while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + kEpsilon) {
        time_.fixedTime += time_.fixedDeltaTime;
        // The count is taken once, so components registered during this step are not visited in
        // it. Destruction leaves nulls and does not shorten the list, so the index stays in range.
        const size_t n = fixedUpdating_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = fixedUpdating_[i];
            if (c && c->live_ && c->started_ && !c->destroyRequested_) c->FixedUpdate();
        }
        for (auto& s : systems_) s->FixedStep(*this);
    }
}

void World::Frame(double realDeltaSeconds) {
    // Read once, so a pause or resume arriving during the frame affects game time and game steps
    // from the next frame on.
    const bool paused = appPaused();
    ++time_.frameCount;
    time_.unscaledDeltaTime = realDeltaSeconds;
    time_.unscaledTime += realDeltaSeconds;
    // The limit applies before the scale: a 2 second stall with a maximum of 0.1 and a time scale
    // of 0.5 moves game time by 0.05, while unscaled time gains the full 2.
    time_.deltaTime = paused ? 0 : std::min(realDeltaSeconds, time_.maximumDeltaTime) * time_.timeScale;
    time_.time += time_.deltaTime;

    mainThread_.Drain();                                      // 1
    for (auto& s : systems_) s->ReadInput(*this);             // 2
    // A paused frame still drains the main thread queue, reads input, destroys what is queued and
    // renders.
    if (!paused) RunGameSteps(realDeltaSeconds);              // 3 to 8
    ProcessDestroyQueue();                                    // 9
    // A pending load is applied after the game steps, outside their loops over components. The
    // second pass carries out Destroy calls made while it was applied.
    if (scenes_.loadPending()) {
        scenes_.ApplyPending();
        ProcessDestroyQueue();
    }
    // Moves entries and so must stay outside the index loops over these lists.
    Compact();
    for (auto& s : systems_) s->LateFrame(*this);
    for (auto& s : systems_) s->Render(*this);                // 10
}

void World::RunGameSteps(double realDeltaSeconds) {
    // Comes first because the loops below skip components without started_. One enabled during the
    // last frame gets OnFirstFrame now and can be updated in this same frame.
    RunFirstFrames();                                         // 3
    RunFixedSteps();                                          // 4
    for (auto& s : systems_) s->RoutePointer(*this);          // 5
    const size_t n = updating_.size();                        // 6
    for (size_t i = 0; i < n; ++i) {
        Component* c = updating_[i];
        if (c && c->live_ && c->started_ && !c->destroyRequested_) c->Update();
    }
    scheduler_.RunDueCalls();                                 // 7
    scheduler_.RunRoutines();
    // Tweens receive both clocks: the limited, scaled game step and the raw real one.
    tweens_->Advance(time_.deltaTime, realDeltaSeconds);      // 8
}

void World::SetAppPaused(bool paused, std::string_view reason) {
    const bool was = appPaused();
    auto it = std::find(pauseReasons_.begin(), pauseReasons_.end(), reason);
    // A reason is held once however often it is given, so one resume with the same reason
    // withdraws it.
    if (paused && it == pauseReasons_.end()) pauseReasons_.emplace_back(reason);
    if (!paused && it != pauseReasons_.end()) pauseReasons_.erase(it);
    // Hooks hear of a change in the overall state, not of each reason added or withdrawn.
    if (appPaused() == was) return;
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->live_ && !c->destroyRequested_) c->OnAppPause(!was);
    }
    for (auto& s : systems_) s->OnAppPause(*this, !was);
}

// --- GameObject ---

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // On a staged object just the flag changes; Commit works out the activity from it later.
    if (placed_) world_->OnActiveChanged(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.world_ = world_;
    c.object_ = this;
    // Components made by the registry's create function arrive with type_ set. Others are looked
    // up by their dynamic type, and type_ stays null when that type is not registered.
    if (!c.type_) c.type_ = TypeRegistry::Global().OfDynamic(c);
    if (c.type_) c.failedCasts_ = &c.type_->failedCasts;
    // Slot and list entries exist before OnCreate, so a handle to the component already resolves
    // inside its own hooks.
    world_->RegisterComponent(c);
    components_.push_back(std::move(component));
    // On a staged or inactive object no hook runs here; Activate runs them when the object becomes
    // active.
    if (placed_ && activeInHierarchy_ && !destroyRequested_) {
        c.created_ = true;
        c.OnCreate();
        // Both conditions are read again because OnCreate may have disabled the component or
        // switched its object off.
        if (c.enabled_ && activeInHierarchy_) world_->EnableComponent(c);
    }
    return c;
}

void GameObject::DontDestroyOnLoad() {
    // UnloadScene destroys whole trees from their roots, so a survivor must be a root itself or it
    // would go with its parent. World position is kept.
    if (transform_.parent_) transform_.SetParent(nullptr, true);
    std::vector<GameObject*> tree;
    world_->CollectHierarchy(*this, tree);
    for (GameObject* o : tree) o->scene_ = kSurvivorScene;
}

// --- Component ---

Transform& Component::transform() const { return object_->transform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // While the object is inactive the flag is merely stored, and Activate reads it later.
    if (!object_ || !object_->activeInHierarchy() || destroyRequested_) return;
    if (enabled) {
        // Reached when a hook enables a sibling that Activate has not come to yet: OnCreate must
        // still precede OnEnable.
        if (!created_) {
            created_ = true;
            OnCreate();
        }
        world_->EnableComponent(*this);
    } else {
        // Unlike deactivating the object, this does not stop the component's routines.
        world_->DisableComponent(*this);
    }
}

bool Component::IsActiveAndEnabled() const { return live_ && !destroyRequested_; }

std::string_view Component::TypeName() const { return type_ ? std::string_view(type_->name) : "Component"; }

void Component::Invoke(std::string_view method, float delaySeconds) {
    world_->scheduler().Invoke(*this, method, delaySeconds);
}
void Component::CancelInvoke() { world_->scheduler().CancelInvoke(*this); }
void Component::CancelInvoke(std::string_view method) { world_->scheduler().CancelInvoke(*this, method); }
bool Component::IsInvoking(std::string_view method) const {
    return world_->scheduler().IsInvoking(*this, method);
}
RoutineId Component::StartRoutine(Routine routine) {
    return world_->scheduler().Start(*this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) { world_->scheduler().Stop(id); }
void Component::StopAllRoutines() { world_->scheduler().StopAll(*this); }

// --- Transform parts that touch the world ---

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // A cycle in the hierarchy would make CollectHierarchy recurse without end.
    if (newParent && newParent->IsChildOf(*this)) {
        owner_->world().log().Error("cannot parent an object under its own child", owner_);
        return;
    }
    // World values are read before the link changes, because they depend on the old parent.
    const Vec3 pos = position();
    const Vec3 euler = eulerAngles();
    const Vec3 scale = lossyScale();
    World& world = owner_->world();
    if (parent_) {
        DetachFromParent();
    } else {
        auto& roots = world.roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), owner_), roots.end());
    }
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(this);
        std::vector<GameObject*> tree;
        world.CollectHierarchy(*owner_, tree);
        // The whole subtree changes scene with its new parent, so UnloadScene's choice by root
        // agrees with what the children say.
        for (GameObject* o : tree) o->scene_ = newParent->gameObject().scene_;
    } else if (owner_->placed_) {
        world.roots_.push_back(owner_);
    }
    MarkDirty();
    if (worldPositionStays) {
        SetPosition(pos);
        SetEulerAngles(euler);
        // Local scale is the old world scale divided by the parent's, axis by axis: 6 under a
        // parent of 2 gives 3. Where the parent's scale is 0 the world value is used undivided.
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    }
    // Comes last, so hooks triggered by the new parent's activity find the final parent, scene and
    // transform.
    if (owner_->placed_) world.OnActiveChanged(*owner_);
}

}  // namespace ws
