#pragma once
// Lets paint canvases follow whichever pointer the player uses: the first touch switches them to
// touch handling, a press of the mouse back to the mouse. A canvas handles one or the other; a
// scene that must work with both (a demo run in a window and on a touch screen) puts this on an
// object listed before its canvases, so the switch lands before they handle the frame.
//
//   "components": [ { "type": "PaintInputFollower", "canvases": ["#scratch", "#reveal"] } ]

#include <vector>

#include "game/paint/tessor_masking.h"
#include "platform/engine/component.h"

namespace ws {

class PaintInputFollower : public Component {
public:
    // --- scene data ---
    std::vector<Ref<TessorMasking>> canvases;

    static void Describe(TypeInfo<PaintInputFollower>& t);

    void Update() override;
};

}  // namespace ws
