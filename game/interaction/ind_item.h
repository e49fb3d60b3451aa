#pragma once
// An ingredient or container (pot, bowl, lid) carried in scene space that hops onto its target
// the moment it touches it, offered or not, and reports a finished container step when the hop
// ends. In the shopping scene it freezes the camera panning while carried.

#include "game/interaction/targeted_drag.h"

namespace ws {

class IndItem : public TargetedDrag {
public:
    IndItem();
    static void Describe(TypeInfo<IndItem>& t);

protected:
    void Place() override;
    bool CheckOwnData(LoadProblem& problem) override { return RequireTarget(problem); }

private:
    void Landed();
};

}  // namespace ws
