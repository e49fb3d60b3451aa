#pragma once
// The app's choice of backend: a window when one is asked for and a display exists, otherwise
// headless, drawing offscreen with SDL's software renderer, or not at all with --no-render.
// Falling back from a window to headless is said in `notice` (stderr when null).

#include <memory>
#include <string>

#include "platform/engine/backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/render/display_options.h"

namespace ws {

struct ChosenBackend {
    std::unique_ptr<Backend> backend;     // null, with the reason in `error`, when none could start
    HeadlessBackend* headless = nullptr;  // the same backend, when the run is headless
    bool windowed() const { return backend && !headless; }
};

ChosenBackend ChooseBackend(const DisplayOptions& options, std::string* error, std::string* notice = nullptr);

// Whether a window could be opened here (an X11 or Wayland display, or a video driver named in
// SDL_VIDEODRIVER).
bool DisplayAvailable();

}  // namespace ws
