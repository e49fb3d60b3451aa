/*
 * Supplies the defaults for controllers that are not the shop: a landed item is ignored and there
 * is nothing to pick.
 */
#include "game/interaction/dish_controller.h"

namespace ws {

void DishController::ShopingComplete(GameObject& /*Obj*/) {}

const std::vector<ObjectRef>& DishController::ItemsToPick() const {
    // Static because a reference is returned; callers share this one empty list.
    static const std::vector<ObjectRef> none;
    return none;
}

}  // namespace ws
