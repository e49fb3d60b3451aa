/*
 * Placement shared by the hopping drags: permission, colliders and hint are dealt with first, then
 * a half-second jump carries the object to its target and control passes to Hopped.
 */
#include "game/interaction/hop_drag.h"

#include "game/interaction/hint_pointer.h"
#include "game/interaction/step_actions.h"
#include "platform/engine/game_object.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
constexpr DragRules kHopRules{
    .space = DragSpace::World,
    .freezesShopCamera = true,
    .contact = ContactTest::NameMatch,
};
constexpr float kHopSeconds = 0.5f;
constexpr float kHopPower = 0.5f;
}  // namespace

HopDrag::HopDrag() : TargetedDrag(kHopRules) {}

void HopDrag::Place() {
    AllowToDrag = false;
    BeforeHop();
    SetColliderEnabled(&gameObject(), false);
    ParkHint(HintPark::kAway);
    SetColliderEnabled(otherGameObject.get(), false);
    // The callback runs after the jump, when this component may be gone, so it holds a Ref and
    // tests it first.
    Ref<HopDrag> self = this;
    world()
        .tweens()
        .Jump(gameObject(), otherGameObject->transform().position(), kHopPower, 1, kHopSeconds)
        .OnComplete([self] {
            if (self) self->Hopped();
        });
}

}  // namespace ws
