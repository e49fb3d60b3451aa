#pragma once
// One pointer as the game sees it in a frame: a touch, or the mouse's first button (which reads
// as finger 0 of a one-finger screen, with isMouse set).
//
// Screen positions are in pixels with the origin at the bottom-left corner and y up; world
// positions come from the main camera when the frame's input was read.

#include "platform/engine/math.h"

namespace ws {

enum class PointerPhase {
    Began,       // went down this frame
    Moved,       // held, and moved since the last frame
    Stationary,  // held, not moved
    Ended,       // lifted this frame
    Canceled,    // taken away by the system this frame (focus lost, touch cancelled)
};

struct PointerEvent {
    int fingerId = 0;
    PointerPhase phase = PointerPhase::Began;
    Vec2 position;       // screen pixels
    Vec2 deltaPosition;  // screen pixels moved since the last frame
    Vec3 worldPosition;  // the position through the main camera at depth 0 (z on the camera)
    bool isMouse = false;
    bool overUi = false;  // over an interactive interface element this frame, or a letterbox bar

    // The camera's screen-to-world conversion of (position, depth): an orthographic camera only
    // passes the depth into z.
    Vec3 WorldPoint(float depth = 0) const {
        return {worldPosition.x, worldPosition.y, worldPosition.z + depth};
    }
    bool held() const {
        return phase == PointerPhase::Began || phase == PointerPhase::Moved ||
               phase == PointerPhase::Stationary;
    }
    bool ended() const { return phase == PointerPhase::Ended || phase == PointerPhase::Canceled; }
};

}  // namespace ws
