/*
 * Ends a drag with a swap: the target and an optional extra object appear, and the dragged object
 * disappears. TargetedDrag is set up with kSwapRules, while this class adds its own fields, their
 * load check and Place, which makes the swap and then notifies the stage.
 */
#include "game/interaction/active_other_obj_drag.h"

#include "game/interaction/controller_calls.h"
#include "game/interaction/controllers.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/step_actions.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
constexpr DragRules kSwapRules{
    .space = DragSpace::Local,
    .contact = ContactTest::NameMatch,
};
}  // namespace

ActiveOtherObjDrag::ActiveOtherObjDrag() : TargetedDrag(kSwapRules) {}

void ActiveOtherObjDrag::Describe(TypeInfo<ActiveOtherObjDrag>& t) {
    DescribeDragFields(t);
    DescribeTargetFields(t);
    t.Field("ObjectToActive", &ActiveOtherObjDrag::ObjectToActive);
    t.Field("ForVegies", &ActiveOtherObjDrag::ForVegies);
    t.Field("ForKnife", &ActiveOtherObjDrag::ForKnife);
    t.AfterLoad(&ActiveOtherObjDrag::CheckSceneData);
}

// Place uses otherGameObject without a null test and parks the hint, so both are required at load;
// ObjectToActive is tested there and may stay empty.
bool ActiveOtherObjDrag::CheckOwnData(LoadProblem& problem) {
    return RequireTarget(problem) && RequireHint(problem);
}

void ActiveOtherObjDrag::Place() {
    AllowToDrag = false;
    SetSpritesLayer(SortingLayer::Default);
    SetColliderEnabled(&gameObject(), false);
    ParkHint(HintPark::kAway);
    if (ObjectToActive) ObjectToActive->SetActive(true);
    otherGameObject->SetActive(true);
    gameObject().SetActive(false);
    // The stage answers with the swap already made: what it offers next is on the board.
    if (ForVegies)
        if (PrepStageController* stage = StageToCall(world(), "CutVegieDisplay")) stage->CutVegieDisplay();
    // The flags are independent: a piece with both set calls CutVegieDisplay first, then
    // KnifeActive. A null stage skips the call.
    if (ForKnife)
        if (PrepStageController* stage = StageToCall(world(), "KnifeActive")) stage->KnifeActive();
}

}  // namespace ws
