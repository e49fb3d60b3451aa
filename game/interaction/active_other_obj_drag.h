#pragma once
// A whole vegetable carried onto the chopping board, or the knife carried onto the vegetable, in
// its parent's space. It does not animate into place: on touching its target it vanishes under
// the finger and another object takes its place (the vegetable lying on the board, the cutting
// knife), and the preparation stage hears of it at once.

#include "game/interaction/targeted_drag.h"

namespace ws {

class ActiveOtherObjDrag : public TargetedDrag {
public:
    ObjectRef ObjectToActive;  // shown in place of the carried object
    bool ForVegies = false;    // a vegetable: the stage offers the knife next
    bool ForKnife = false;     // the knife: the stage starts cutting

    ActiveOtherObjDrag();
    static void Describe(TypeInfo<ActiveOtherObjDrag>& t);

protected:
    void Place() override;
    bool CheckOwnData(LoadProblem& problem) override;
};

}  // namespace ws
