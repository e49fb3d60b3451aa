/*
 * Tips a carried plate over its target in one half-second step. Place closes the plate to further
 * dragging, then starts its move, its rotation and, when asked for, its scaling side by side.
 * Emptied hangs on the move alone and reports to the controllers. The pose comes wholly from scene
 * data, not from where the target stands.
 */
#include "game/interaction/plate_drag.h"

#include "game/interaction/controller_calls.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/step_actions.h"
#include "platform/engine/game_object.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
constexpr DragRules kPlateRules{
    .space = DragSpace::Local,
    .contact = ContactTest::NameMatchWhileOffered,
};
constexpr float kTipSeconds = 0.5f;
}  // namespace

PlateDrag::PlateDrag() : TargetedDrag(kPlateRules) {}

void PlateDrag::Describe(TypeInfo<PlateDrag>& t) {
    DescribeDragFields(t);
    t.Field("PositionToMoveObjectSecond", &PlateDrag::PositionToMoveObjectSecond);
    t.Field("scallingFor_CurrentObj", &PlateDrag::scallingFor_CurrentObj);
    DescribeTargetFields(t);
    t.Field("RotationAsNeeded", &PlateDrag::RotationAsNeeded);
    t.Field("ScalingBool_Gameobj", &PlateDrag::ScalingBool_Gameobj);
    t.AfterLoad(&PlateDrag::CheckSceneData);
}

bool PlateDrag::CheckOwnData(LoadProblem& problem) { return RequireTarget(problem) && RequireHint(problem); }

void PlateDrag::Place() {
    AllowToDrag = false;
    // The target keeps its collider: the controller decides what it takes next.
    SetColliderEnabled(&gameObject(), false);
    ParkHint(HintPark::kAway);
    // The tweens share kTipSeconds, so a single callback on the move can stand for the whole pose.
    // Without ScalingBool_Gameobj the plate keeps its size and the other two run as usual.
    Tweens& tweens = world().tweens();
    if (ScalingBool_Gameobj) tweens.Scale(gameObject(), scallingFor_CurrentObj, kTipSeconds);
    tweens.Rotate(gameObject(), RotationAsNeeded, kTipSeconds);
    Ref<PlateDrag> self = this;
    tweens.Move(gameObject(), PositionToMoveObjectSecond, kTipSeconds).OnComplete([self] {
        if (self) self->Emptied();
    });
}

void PlateDrag::Emptied() {
    SetSpritesLayer(SortingLayer::Default);
    PlayTaskCue();
    CallControllers(world(), controller_calls::kPlateEmptied);
}

}  // namespace ws
