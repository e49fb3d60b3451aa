/*
 * Ends the drag of the cut pieces without a tween: Place closes the pieces and the target to
 * further contact, then hands over to the preparation stage.
 */
#include "game/interaction/make_parent_drag.h"

#include "game/interaction/controller_calls.h"
#include "game/interaction/controllers.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/step_actions.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
constexpr DragRules kCollectRules{
    .space = DragSpace::Local,
    .contact = ContactTest::NameMatch,
};
}  // namespace

MakeParentDrag::MakeParentDrag() : TargetedDrag(kCollectRules) {}

void MakeParentDrag::Describe(TypeInfo<MakeParentDrag>& t) {
    DescribeDragFields(t);
    DescribeTargetFields(t);
    t.AfterLoad(&MakeParentDrag::CheckSceneData);
}

bool MakeParentDrag::CheckOwnData(LoadProblem& problem) {
    // The && stops at the first missing reference, so a missing target is reported before a
    // missing hint.
    return RequireTarget(problem) && RequireHint(problem);
}

void MakeParentDrag::Place() {
    SetSpritesLayer(SortingLayer::Default);
    SetColliderEnabled(&gameObject(), false);
    ParkHint(HintPark::kAway);
    SetColliderEnabled(otherGameObject.get(), false);
    AllowToDrag = false;
    // The target is activated before the stage is called, so MakingParent starts with it already
    // active.
    otherGameObject->SetActive(true);
    // With no stage to call, the placement ends here and the pieces stay where they are.
    if (PrepStageController* stage = StageToCall(world(), "MakingParent")) stage->MakingParent();
}

}  // namespace ws
