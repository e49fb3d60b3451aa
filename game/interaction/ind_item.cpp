#include "game/interaction/ind_item.h"

#include "game/interaction/controller_calls.h"
#include "platform/engine/game_object.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
constexpr DragRules kItemRules{
    .space = DragSpace::World,
    .freezesShopCamera = true,
    .contact = ContactTest::NameMatch,
};
constexpr float kHopSeconds = 0.5f;
constexpr float kSettleSeconds = 0.5f;
}  // namespace

IndItem::IndItem() : TargetedDrag(kItemRules) {}

void IndItem::Describe(TypeInfo<IndItem>& t) {
    DescribeDragFields(t);
    DescribeTargetFields(t);
    t.AfterLoad(&IndItem::CheckSceneData);
}

void IndItem::Place() {
    SetColliderEnabled(&gameObject(), false);
    ParkHint({9, 9, 0});
    // The target takes nothing more until its controller opens it again.
    SetColliderEnabled(otherGameObject.get(), false);
    AllowToDrag = false;
    Ref<IndItem> self = this;
    world()
        .tweens()
        .Jump(gameObject(), otherGameObject->transform().position(), 0.5f, 1, kHopSeconds)
        .OnComplete([self] {
            if (self) self->Landed();
        });
}

// The controllers hear of it as the hop ends, while the object still settles onto the target.
void IndItem::Landed() {
    if (GameObject* target = otherGameObject.get())
        world().tweens().Move(gameObject(), target->transform().position(), kSettleSeconds);
    SetSpritesLayer(SortingLayer::Default);
    CallControllers(world(), controller_calls::kContainerLanded, &gameObject());
    PlayTaskCue();
}

}  // namespace ws
