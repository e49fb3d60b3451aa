/*
 * On each press, sets every listed canvas to touch or mouse handling; when several pointers begin
 * in one frame, the last one in the list decides.
 */
#include "game/paint/paint_input_follower.h"

#include "platform/engine/input/input_state.h"
#include "platform/engine/type_registry.h"

namespace ws {

void PaintInputFollower::Describe(TypeInfo<PaintInputFollower>& t) {
    t.Field("canvases", &PaintInputFollower::canvases);
}

void PaintInputFollower::Update() {
    for (const PointerEvent& p : InputState::Of(world()).pointers()) {
        if (p.phase != PointerPhase::Began) continue;
        for (const Ref<TessorMasking>& c : canvases)
            if (TessorMasking* canvas = c.get()) canvas->enableTouch = !p.isMouse;
    }
}

}  // namespace ws
