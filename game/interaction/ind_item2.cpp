/*
 * Lands a shopping item in the trolley and keeps the rest of the shop's list locked meanwhile.
 * BeforeHop locks the listed items, Hopped settles this one, and Landed frees the camera, unlocks
 * the others and reports to the controllers.
 */
#include "game/interaction/ind_item2.h"

#include <vector>

#include "game/flow/camera_controller.h"
#include "game/interaction/controller_calls.h"
#include "game/interaction/controllers.h"
#include "game/interaction/step_actions.h"
#include "platform/engine/game_object.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace ws {

namespace {

// A copy: the shop removes the landed item from its list while we walk it.
std::vector<ObjectRef> ItemsToPick() {
    // The cast gives null when the shop scene's controller is not running or is of another type;
    // the list is then empty and both loops do nothing.
    const auto* shop = dynamic_cast<const ShopController*>(ControllerRegistry::Running(&GameManager::shopScene));
    return shop ? shop->ItemsToPick() : std::vector<ObjectRef>{};
}

void SetPickable(GameObject& item, bool pickable) {
    GrantDrag(item, pickable);
    SetColliderEnabled(&item, pickable);
}

}  // namespace

void IndITem2::Describe(TypeInfo<IndITem2>& t) {
    DescribeDragFields(t);
    DescribeTargetFields(t);
    t.AfterLoad(&IndITem2::CheckSceneData);
}

// Nothing else can be picked or touched while this one flies.
void IndITem2::BeforeHop() {
    for (const ObjectRef& item : ItemsToPick())
        if (item) SetPickable(*item, false);
}

void IndITem2::Hopped() {
    const Vec3 trolley = otherGameObject ? otherGameObject->transform().position() : transform().position();
    Ref<IndITem2> self = this;
    // Landed waits for this tween, so the other items stay locked for the 0.5 s hop and the 0.5 s
    // settling.
    world().tweens().Move(gameObject(), trolley, kSettleSeconds).OnComplete([self] {
        if (self) self->Landed();
    });
}

void IndITem2::Landed() {
    if (CameraController* camera = CameraController::instance.get()) camera->stop = false;
    SetSpritesLayer(SortingLayer::Default);
    // The landed item is left out, so its own permission and collider stay off.
    for (const ObjectRef& item : ItemsToPick())
        if (item && item.get() != &gameObject()) SetPickable(*item, true);
    CallControllers(world(), controller_calls::kShopItemLanded, &gameObject());
    PlayTaskCue();
}

}  // namespace ws
