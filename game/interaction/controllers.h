#pragma once
// What the interaction components call on the running scene's controller when their work is done.
// Three kinds of controller, each with only its own entry points:
//
//   DishController       a dish scene's step machine, found by its dish flag
//   ShopController       the shop, told of each item that lands in the trolley
//   PrepStageController  the vegetable preparation stage, called through its class-wide Instance
//
// The components never name a controller class: they go through ControllerRegistry.

#include <vector>

#include "platform/engine/handle.h"

namespace ws {

class GameObject;

class DishController {
public:
    virtual ~DishController() = default;

    // An object has done its job: a container landed, a pour ended, a roll or stir finished.
    virtual void ContainerPlaced() = 0;
    // The stove (or a machine) is on.
    virtual void Container() = 0;
    // A plate has been emptied onto its target.
    virtual void VegiesPlacement() = 0;
    // A spoon has reached the drop zone.
    virtual void CallingSpoonActivity() = 0;
};

class ShopController {
public:
    virtual ~ShopController() = default;

    // An item has landed in the trolley.
    virtual void ShopingComplete(GameObject& Obj) = 0;
    // The items still to be bought, which a landing item holds still while it flies.
    virtual const std::vector<ObjectRef>& ItemsToPick() const = 0;
};

class PrepStageController {
public:
    virtual ~PrepStageController() = default;

    virtual void VegieSelection() = 0;   // offer the next vegetable
    virtual void CutVegieDisplay() = 0;  // a vegetable is on the board: offer the knife
    virtual void KnifeActive() = 0;      // the knife is on the vegetable: cut
    virtual void MakingParent() = 0;     // the cut vegetable is on the plate: carry it away
    virtual void NextTaskCalling() = 0;  // the next button: on to the dish
};

}  // namespace ws
