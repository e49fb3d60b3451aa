/*
 * Delivers each frame's pointers to the scene objects they press. A pointer that goes down clear
 * of the interface is matched to the topmost object whose collider contains its world point. The
 * press remembers that object, so drags and the end go there wherever the pointer moves. Handlers
 * may destroy or change objects, so the target is looked up again before each component is called.
 */
#include "platform/engine/input/press_router.h"

#include <algorithm>

#include "platform/engine/input/input_state.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/sort_key.h"
#include "platform/engine/world.h"

namespace ws {

namespace {

// Position of an object in the hierarchy as a path of sibling indices from its root; a later
// path is drawn later.
std::vector<int> HierarchyPath(const GameObject& o, const std::vector<GameObject*>& roots) {
    // Climbs to the root collecting indices, then reverses them. The fourth child of the first
    // child of the third root gives {2, 0, 3}. Vectors compare element by element, so a parent {2,
    // 0} sorts before its own child.
    std::vector<int> path;
    const Transform* t = &o.transform();
    for (; t->parent(); t = t->parent()) path.push_back(t->GetSiblingIndex());
    const auto root = std::find(roots.begin(), roots.end(), &t->gameObject());
    path.push_back(static_cast<int>(root - roots.begin()));
    std::reverse(path.begin(), path.end());
    return path;
}

// An object without a SortKeySource competes with a default key.
SortKey KeyOf(const GameObject& o) {
    const SortKeySource* s = o.GetComponent<SortKeySource>();
    return s ? s->sortKey() : SortKey{};
}

enum class Hook { Begin, Drag, End };

void Send(Hook hook, const ObjectRef& target, const PointerEvent& event) {
    // Goes by index and fetches the object on each pass, because a handler may destroy it or
    // change its component list, which would invalidate an iterator.
    for (size_t i = 0;; ++i) {
        GameObject* o = target.get();
        if (!o || o->destroyRequested() || i >= o->components().size()) return;
        Component& c = *o->components()[i];
        if (!c.IsActiveAndEnabled()) continue;
        switch (hook) {
            case Hook::Begin:
                c.OnPressBegin(event);
                break;
            case Hook::Drag:
                c.OnPressDrag(event);
                break;
            case Hook::End:
                c.OnPressEnd(event);
                break;
        }
    }
}

}  // namespace

PressRouter& PressRouter::Install(World& world) {
    InputState::Install(world);
    if (auto* r = world.FindSystem<PressRouter>()) return *r;
    return world.AddSystem(std::make_unique<PressRouter>());
}

GameObject* PressRouter::ObjectAt(const World& world, Vec2 point) {
    const ColliderRegistry* colliders = ColliderRegistry::Find(world);
    if (!colliders) return nullptr;
    std::vector<GameObject*> hits;
    colliders->ForEach([&](Collider2D& c) {
        if (!c.IsActiveAndEnabled() || c.gameObject().destroyRequested() || !c.ContainsPoint(point)) return;
        GameObject* o = &c.gameObject();
        // An object with several colliders under the point is listed once.
        if (std::find(hits.begin(), hits.end(), o) == hits.end()) hits.push_back(o);
    });
    if (hits.size() < 2) return hits.empty() ? nullptr : hits.front();

    GameObject* best = nullptr;
    SortKey bestKey;
    std::vector<int> bestPath;
    const std::vector<GameObject*> roots = world.RootObjects();
    for (GameObject* o : hits) {
        const SortKey key = KeyOf(*o);
        // The greatest key wins, and the path decides only between equal keys: with {0, 1} and {0,
        // 3} the second is chosen.
        if (best && key < bestKey) continue;
        std::vector<int> path = HierarchyPath(*o, roots);
        if (best && key == bestKey && path < bestPath) continue;
        best = o;
        bestKey = key;
        bestPath = std::move(path);
    }
    return best;
}

// Null means either that this pointer has no press or that its press has no object.
GameObject* PressRouter::PressedBy(PointerSource source, int id) const {
    for (const auto& p : presses_)
        if (p.source == source && p.id == id) return p.target.get();
    return nullptr;
}

void PressRouter::RoutePointer(World& world) {
    const InputState& input = InputState::Of(world);
    // Copied: a handler may not change this frame's input, but keep the loop independent of it.
    const std::vector<PointerEvent> pointers = input.pointers();
    // A press whose pointer vanished without an end (the input state was replaced) is dropped.
    std::erase_if(presses_, [&](const Press& p) {
        return std::none_of(pointers.begin(), pointers.end(), [&](const PointerEvent& e) {
            return e.fingerId == p.id && e.isMouse == (p.source == PointerSource::Mouse);
        });
    });
    for (const PointerEvent& e : pointers) {
        const PointerSource source = e.isMouse ? PointerSource::Mouse : PointerSource::Touch;
        auto it = std::find_if(presses_.begin(), presses_.end(),
                               [&](const Press& p) { return p.source == source && p.id == e.fingerId; });
        if (e.phase == PointerPhase::Began) {
            if (it != presses_.end()) presses_.erase(it);
            GameObject* target = e.overUi ? nullptr : ObjectAt(world, e.worldPosition.xy());
            // Stored even without a target, so a finger that went down on empty space or the
            // interface does not pick up an object it later slides over.
            presses_.push_back({source, e.fingerId, target});
            if (target) Send(Hook::Begin, target, e);
            continue;
        }
        // A pointer that was already down when routing began has no press and is ignored until it
        // goes down again.
        if (it == presses_.end()) continue;
        // An object hidden while pressed lets go of the press for good: shown again, it does not
        // follow a finger that went down on it before.
        if (it->target && !it->target->activeInHierarchy()) it->target = nullptr;
        // Copied because the erase invalidates the iterator. The press is removed before the
        // handlers run, so PressedBy no longer reports it during OnPressEnd. A cancelled pointer
        // also arrives there, with its phase set to Canceled.
        const ObjectRef target = it->target;
        if (e.ended()) presses_.erase(it);
        if (target) Send(e.ended() ? Hook::End : Hook::Drag, target, e);
    }
}

}  // namespace ws
