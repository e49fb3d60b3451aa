/*
 * Gives the targeted drags their held feedback and two ready-made load checks. The effect and the
 * audio source are tested separately, so either can be set without the other.
 */
#include "game/interaction/targeted_drag.h"

namespace ws {

void TargetedDrag::StartHeldFeedback() {
    if (REqPArticle) REqPArticle->Play();
    if (ToolSound) ToolSound->Play();
}

void TargetedDrag::StopHeldFeedback() {
    if (REqPArticle) REqPArticle->Stop();
    if (ToolSound) ToolSound->Stop();
}

// The problem is written only on failure, so callers can chain the checks with && and keep the
// first message.
bool TargetedDrag::RequireTarget(LoadProblem& problem) const {
    if (otherGameObject) return true;
    problem.path = "otherGameObject";
    problem.message = std::string(TypeName()) + " needs its target: nothing else can place it";
    return false;
}

bool TargetedDrag::RequireHint(LoadProblem& problem) const {
    if (Indication) return true;
    problem.path = "Indication";
    problem.message = std::string(TypeName()) + " needs the hint pointer: its placement parks it";
    return false;
}

}  // namespace ws
