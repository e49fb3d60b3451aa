#pragma once
// What the interface layer tells the rest of the runtime: which interactive element lies under a
// screen point, and which element is selected. The interface registers hit testers here (one per
// canvas, say); the input state asks them once per frame for every pointer, before any component
// runs, so a press that lands on a control never also reaches a world collider, even when the
// control hides itself in answer to the press.
//
//   if (EventSystem::Of(world()).IsPointerOverUi() || EventSystem::Of(world()).HasSelection()) return;

#include <cstdint>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace ws {

class UiHitTester {
public:
    virtual ~UiHitTester() = default;
    // The interactive element at a screen point (pixels, origin bottom-left, y up), or null.
    virtual GameObject* HitTest(Vec2 screenPoint) = 0;
};

class EventSystem {
public:
    explicit EventSystem(World& world) : world_(world) {}

    // The world's event system, made on first use.
    static EventSystem& Of(World& world);
    static EventSystem* Find(const World& world);

    // Testers with a higher order answer first (a canvas drawn above another). A tester that is
    // also a component is asked only while it is active and enabled, and is dropped with it;
    // any other tester must be removed before it goes away.
    void AddHitTester(UiHitTester& tester, int order = 0);
    void RemoveHitTester(const UiHitTester& tester);
    // The topmost element at a screen point, asking the testers now; an inactive element is no hit.
    GameObject* ElementAt(Vec2 screenPoint);

    // As of this frame's input: the primary pointer (or the resting mouse), one finger, any finger.
    bool IsPointerOverUi() const;
    bool IsPointerOverUi(int fingerId) const;
    bool IsAnyPointerOverUi() const;

    // The selected element (a control that took the focus); none once it is inactive or destroyed.
    void SetSelected(GameObject* element);
    GameObject* selected() const;
    // An element is selected, or was when this frame's input was read: a press that begins while
    // one is selected counts as begun with a selection, even once the interface has cleared it.
    bool HasSelection() const;
    // The input state calls it as it reads a frame's input.
    void BeginFrame() { selectedAtInput_ = selected_; }

private:
    struct Entry {
        UiHitTester* tester;
        Ref<Component> owner;  // set when the tester is a component
        int order;
        uint64_t added;
    };
    World& world_;
    std::vector<Entry> testers_;
    uint64_t nextAdded_ = 1;
    ObjectRef selected_;
    ObjectRef selectedAtInput_;
};

}  // namespace ws
