#pragma once
// SDL events as the frame needs them: pointer and back-key input for the input source, with one
// clean pointer path (a tap is one press: SDL's mouse events made from touches, and its touch
// events made from the mouse, are dropped); pause and resume when the window is minimised or
// hidden and restored or shown, and when a phone sends the app to the background and back (focus
// alone is no pause: the game plays on behind another window); quit;
// and the full-screen key (F11). Pointer positions are screen pixels with the origin at the
// bottom-left, whatever the window's DPI.

#include <optional>
#include <vector>

#include "platform/engine/input/input_source.h"
#include "platform/render/renderer.h"

union SDL_Event;

namespace ws {

struct FrameEvents {
    std::vector<RawInput> input;     // for the input source, in order
    bool quit = false;
    bool toggleFullscreen = false;
    bool exposed = false;            // the window was uncovered or resized: show the whole picture
    std::optional<bool> paused;      // the last pause/resume the window reported this frame
    void Clear() { *this = FrameEvents{}; }
};

// Adds what one event says. `windowPoints` is the window size in points and `output` its size
// in pixels; mouse positions come in points and are scaled.
void TranslateEvent(const SDL_Event& event, PixelSize windowPoints, PixelSize output, FrameEvents& out);

}  // namespace ws
