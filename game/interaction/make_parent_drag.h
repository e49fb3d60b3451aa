#pragma once
// The cut pieces, carried in their parent's space onto the plate that takes them away. On
// touching the plate they stop where the finger brought them, the plate takes no further contact,
// and the preparation stage collects them onto it.

#include "game/interaction/targeted_drag.h"

namespace ws {

class MakeParentDrag : public TargetedDrag {
public:
    MakeParentDrag();
    static void Describe(TypeInfo<MakeParentDrag>& t);

protected:
    void Place() override;
    bool CheckOwnData(LoadProblem& problem) override;
};

}  // namespace ws
