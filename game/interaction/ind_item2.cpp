#include "game/interaction/ind_item2.h"

#include <vector>

#include "game/flow/camera_controller.h"
#include "game/interaction/controller_calls.h"
#include "game/interaction/dish_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
constexpr DragRules kShopItemRules{
    .space = DragSpace::World,
    .freezesShopCamera = true,
    .contact = ContactTest::NameMatch,
};
constexpr float kHopSeconds = 0.5f;
constexpr float kSettleSeconds = 0.5f;

// A copy: the shop removes the landed item from its list while we walk it.
std::vector<ObjectRef> ItemsToPick() {
    const DishController* shop = ControllerRegistry::Running(ControllerSlot::ShopScene);
    return shop ? shop->ItemsToPick() : std::vector<ObjectRef>{};
}

void SetPickable(GameObject& item, bool pickable) {
    if (auto* drag = item.GetComponent<IndITem2>()) drag->AllowToDrag = pickable;
    if (auto* collider = item.GetComponent<Collider2D>()) collider->SetEnabled(pickable);
}
}  // namespace

IndITem2::IndITem2() : TargetedDrag(kShopItemRules) {}

void IndITem2::Describe(TypeInfo<IndITem2>& t) {
    DescribeDragFields(t);
    DescribeTargetFields(t);
    t.AfterLoad(&IndITem2::CheckSceneData);
}

void IndITem2::Place() {
    AllowToDrag = false;
    // Nothing else can be picked or touched while this one flies.
    for (const ObjectRef& item : ItemsToPick())
        if (item) SetPickable(*item, false);
    SetColliderEnabled(&gameObject(), false);
    ParkHint({9, 9, 0});
    SetColliderEnabled(otherGameObject.get(), false);
    Ref<IndITem2> self = this;
    world()
        .tweens()
        .Jump(gameObject(), otherGameObject->transform().position(), 0.5f, 1, kHopSeconds)
        .OnComplete([self] {
            if (!self) return;
            const Vec3 trolley = self->otherGameObject ? self->otherGameObject->transform().position()
                                                       : self->transform().position();
            self->world().tweens().Move(self->gameObject(), trolley, kSettleSeconds).OnComplete([self] {
                if (self) self->Landed();
            });
        });
}

void IndITem2::Landed() {
    if (CameraController* camera = CameraController::instance.get()) camera->stop = false;
    SetSpritesLayer(SortingLayer::Default);
    for (const ObjectRef& item : ItemsToPick())
        if (item && item.get() != &gameObject()) SetPickable(*item, true);
    CallControllers(world(), controller_calls::kShopItemLanded, &gameObject());
    PlayTaskCue();
}

}  // namespace ws
