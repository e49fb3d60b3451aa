#pragma once
// An item carried in scene space that hops onto its target the moment it touches it, offered or
// not: its collider and the target's go off (the target takes nothing more until its controller
// opens it again), the hint is parked, and it jumps there. What happens once it has landed is the
// class's own: IndItem tells the dish, IndITem2 settles into the trolley and tells the shop. In
// the shopping scene the camera stays still while it is carried.

#include "game/interaction/targeted_drag.h"

namespace ws {

class HopDrag : public TargetedDrag {
protected:
    HopDrag();

    void Place() final;
    bool CheckOwnData(LoadProblem& problem) override { return RequireTarget(problem); }

    virtual void BeforeHop() {}
    virtual void Hopped() = 0;  // the jump has ended on the target

    static constexpr float kSettleSeconds = 0.5f;
};

}  // namespace ws
