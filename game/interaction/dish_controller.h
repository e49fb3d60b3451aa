#pragma once
// What the interaction components call on the running scene controller when a step is done. Every
// dish controller (and the shop's) implements the entry points it has; the rest stay no-ops. The
// components never name a controller class: they go through ControllerRegistry by slot, which
// reads the controller's class-wide instance.

#include <vector>

#include "platform/engine/handle.h"

namespace ws {

class GameObject;

class DishController {
public:
    virtual ~DishController() = default;

    // An object has done its job: a container landed, a pour ended, a roll or stir finished.
    virtual void ContainerPlaced() {}
    // The stove (or a machine) is on.
    virtual void Container() {}
    // A plate has been emptied onto its target.
    virtual void VegiesPlacement() {}
    // A spoon has reached the drop zone.
    virtual void CallingSpoonActivity() {}
    // Shopping: an item has landed in the trolley.
    virtual void ShopingComplete(GameObject& Obj);

    // Shopping: the items still to be bought, which a landing item holds still while it flies.
    virtual const std::vector<ObjectRef>& ItemsToPick() const;
};

}  // namespace ws
