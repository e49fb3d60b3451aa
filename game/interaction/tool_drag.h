#pragma once
// A tool that always comes back: a spoon, a rolling tool, a masher. It is carried in its
// parent's space, stands upright while held and turns back to its rest angle after a release.
// Its contacts are the business of the stirring contact on one of its children, which also
// takes its permission away when the work is done.

#include "game/interaction/targeted_drag.h"

namespace ws {

class ToolDrag : public TargetedDrag {
public:
    float asRequiredFloot = 0;  // z angle in degrees the tool turns back to after a release

    ToolDrag();
    static void Describe(TypeInfo<ToolDrag>& t);

protected:
    float RestAngle() const override { return asRequiredFloot; }
};

}  // namespace ws
