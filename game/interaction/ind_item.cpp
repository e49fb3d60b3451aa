/*
 * Finishes a hop for a dish: starts the settling move, returns the sprites to the default layer
 * and calls the controllers.
 */
#include "game/interaction/ind_item.h"

#include "game/interaction/controller_calls.h"
#include "platform/engine/game_object.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace ws {

void IndItem::Describe(TypeInfo<IndItem>& t) {
    DescribeDragFields(t);
    DescribeTargetFields(t);
    t.AfterLoad(&IndItem::CheckSceneData);
}

void IndItem::Hopped() {
    // The target is tested again because it may have gone during the jump; the rest of the landing
    // runs without it.
    if (GameObject* target = otherGameObject.get())
        world().tweens().Move(gameObject(), target->transform().position(), kSettleSeconds);
    SetSpritesLayer(SortingLayer::Default);
    CallControllers(world(), controller_calls::kContainerLanded, &gameObject());
    PlayTaskCue();
}

}  // namespace ws
