/*
 * Keeps the hit testers sorted by precedence and tracks the selected element. ElementAt asks the
 * testers at the moment of the call, while the pointer queries read what InputState holds for its
 * pointers. The selection is a pair of handles, the current one and the copy BeginFrame takes, so
 * a destroyed element reads as none.
 */
#include "platform/engine/input/event_system.h"

#include <algorithm>

#include "platform/engine/input/input_state.h"
#include "platform/engine/world.h"

namespace ws {

EventSystem& EventSystem::Of(World& world) {
    if (auto* e = world.Service<EventSystem>()) return *e;
    auto made = std::make_shared<EventSystem>(world);
    EventSystem& ref = *made;
    world.Provide<EventSystem>(std::move(made));
    return ref;
}

EventSystem* EventSystem::Find(const World& world) { return world.Service<EventSystem>(); }

void EventSystem::AddHitTester(UiHitTester& tester, int order) {
    // Makes a repeated add a move: one entry per tester, with the new order and the latest place
    // among equals.
    RemoveHitTester(tester);
    Entry e{&tester, dynamic_cast<Component*>(&tester), order, nextAdded_++};
    testers_.push_back(e);
    // Higher order first; among equals the later one, as it draws above.
    std::stable_sort(testers_.begin(), testers_.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order > b.order : a.added > b.added;
    });
}

void EventSystem::RemoveHitTester(const UiHitTester& tester) {
    std::erase_if(testers_, [&](const Entry& e) { return e.tester == &tester; });
}

GameObject* EventSystem::ElementAt(Vec2 screenPoint) {
    // A nonzero generation means the owner was set, so an entry whose component is gone is dropped
    // before its raw tester pointer is used. A tester that is no component has a null id and
    // stays.
    std::erase_if(testers_, [](const Entry& e) { return e.owner.id().generation != 0 && !e.owner; });
    for (const Entry& e : testers_) {
        if (e.owner && !e.owner->IsActiveAndEnabled()) continue;
        GameObject* hit = e.tester->HitTest(screenPoint);
        // A rejected hit does not end the search; the next tester is asked.
        if (hit && hit->activeInHierarchy() && !hit->destroyRequested()) return hit;
    }
    return nullptr;
}

bool EventSystem::IsPointerOverUi() const { return InputState::Of(world_).primaryOverUi(); }

bool EventSystem::IsPointerOverUi(int fingerId) const {
    const PointerEvent* p = InputState::Of(world_).Find(fingerId);
    return p && p->overUi;
}

bool EventSystem::IsAnyPointerOverUi() const {
    for (const PointerEvent& p : InputState::Of(world_).pointers())
        if (p.overUi) return true;
    return false;
}

void EventSystem::SetSelected(GameObject* element) { selected_ = element; }

bool EventSystem::HasSelection() const {
    if (selected()) return true;
    const GameObject* before = selectedAtInput_.get();
    return before && before->activeInHierarchy() && !before->destroyRequested();
}

GameObject* EventSystem::selected() const {
    GameObject* o = selected_.get();
    return o && o->activeInHierarchy() && !o->destroyRequested() ? o : nullptr;
}

}  // namespace ws
