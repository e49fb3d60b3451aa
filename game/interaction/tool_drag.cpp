/*
 * Fixes the drag rules for this tool, local space, upright and no contact test, and registers its
 * rest angle after the drag and target fields.
 */
#include "game/interaction/tool_drag.h"

namespace ws {

namespace {
constexpr DragRules kToolRules{
    .space = DragSpace::Local,
    .turnsUpright = true,
    .contact = ContactTest::None,
};
}  // namespace

ToolDrag::ToolDrag() : TargetedDrag(kToolRules) {}

void ToolDrag::Describe(TypeInfo<ToolDrag>& t) {
    DescribeDragFields(t);
    DescribeTargetFields(t);
    t.Field("asRequiredFloot", &ToolDrag::asRequiredFloot);
    t.AfterLoad(&ToolDrag::CheckSceneData);
}

}  // namespace ws
