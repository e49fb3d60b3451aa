#pragma once
// A shopping item: carried in scene space and, on touching the trolley, flown into it while every
// other item on the list is held still, then handed to the shop. The camera stays frozen from the
// press until the item has landed.

#include "game/interaction/targeted_drag.h"

namespace ws {

class IndITem2 : public TargetedDrag {
public:
    IndITem2();
    static void Describe(TypeInfo<IndITem2>& t);

protected:
    void Place() override;
    bool CheckOwnData(LoadProblem& problem) override { return RequireTarget(problem); }

private:
    void Landed();
};

}  // namespace ws
