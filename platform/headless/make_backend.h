#pragma once
// The app's one call to get a backend: a window when asked for and a display exists, otherwise
// headless. Falling back from a window to headless is said in `notice` (stderr when null).

#include <memory>
#include <string>

#include "platform/engine/backend.h"
#include "platform/sdl/display_options.h"

namespace ws {

// Null, with the reason in `error`, only when even the headless backend cannot start.
std::unique_ptr<Backend> MakeBackend(const DisplayOptions& options, std::string* error,
                                     std::string* notice = nullptr);

// Whether a window could be opened here (an X11 or Wayland display, or a video driver named in
// SDL_VIDEODRIVER).
bool DisplayAvailable();

}  // namespace ws
