#pragma once
// Presses on scene objects. A pointer that goes down over an object's 2D collider (a trigger or
// not) presses that object: OnPressBegin goes to every active and enabled component of it, then
// OnPressDrag on every following frame the pointer is held, moved or not, and OnPressEnd on the
// frame it is lifted. All three go to the object where the press began, wherever the pointer is
// by then; a pointer taken away by the system (focus lost, touch cancelled) ends its press the
// same way, with phase Canceled. Each finger presses on its own.
//
// The object on top wins: the higher sort key (see sort_key.h), then the later object in the
// hierarchy. A pointer that goes down over an interface element presses no object, and neither
// does one over no collider.

#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/input/input_source.h"
#include "platform/engine/math.h"
#include "platform/engine/system.h"

namespace ws {

class PressRouter : public System {
public:
    // Adds the router to the world unless it is there, with the input state it reads.
    static PressRouter& Install(World& world);

    // The object a press would pick at a world point, or null.
    static GameObject* ObjectAt(const World& world, Vec2 worldPoint);
    // The object that the pointer's current press began on (null when none, or when it is gone).
    GameObject* PressedBy(PointerSource source, int id) const;

    void RoutePointer(World& world) override;

private:
    struct Press {
        PointerSource source;
        int id;
        ObjectRef target;  // null: the press began over the interface or over nothing
    };
    std::vector<Press> presses_;
};

}  // namespace ws
