#pragma once
// Something drawn over the whole game that takes input for itself, as an ad does on a phone:
// while it covers the screen it owns every pointer and the back key, and a pointer that goes down
// on a part of the screen it covers (a banner) is its own until it is lifted. The game sees none
// of that input: no press, no drag, no hover, no back key. Pointers the game held when the cover
// came up are cancelled for it.
//
//   InputState::Install(world).SetCapture(&overlay);   // and SetCapture(nullptr) before it goes

#include "platform/engine/input/pointer.h"
#include "platform/engine/math.h"

namespace ws {

class InputCapture {
public:
    virtual ~InputCapture() = default;
    // Everything goes to it now (a full-screen ad is up).
    virtual bool CapturesScreen() = 0;
    // A pointer going down at this screen point is its own (a banner lies there).
    virtual bool CapturesPointAt(Vec2 screenPoint) = 0;
    // This frame's input that went to it, as the input state reads it: each captured pointer in
    // its phase, then the back key's release.
    virtual void OnCapturedPointer(const PointerEvent& pointer) = 0;
    virtual void OnCapturedBackKey() = 0;
};

}  // namespace ws
