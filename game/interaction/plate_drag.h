#pragma once
// A plate or bowl of prepared food, carried in its parent's space. On touching its target while
// offered it tips over it (fixed pose: position, angle and optionally size), and reports an
// emptied plate once it is there. A plate that was not offered never places itself.

#include "game/interaction/targeted_drag.h"

namespace ws {

class PlateDrag : public TargetedDrag {
public:
    Vec3 PositionToMoveObjectSecond;  // scene position where the plate comes to rest
    Vec3 scallingFor_CurrentObj;      // its scale there, when ScalingBool_Gameobj is set
    Vec3 RotationAsNeeded;            // its angles there, in degrees
    bool ScalingBool_Gameobj = false;

    PlateDrag();
    static void Describe(TypeInfo<PlateDrag>& t);

protected:
    void Place() override;
    bool CheckOwnData(LoadProblem& problem) override;

private:
    void Emptied();
};

}  // namespace ws
