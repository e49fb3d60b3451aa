/*
 * Picks the backend: the SDL window when neither headless option is set, a display seems present
 * and the window opens, otherwise the headless one. A window that cannot open is reported but is
 * not an error.
 */
#include "platform/headless/make_backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace ws {

bool DisplayAvailable() {
    // A variable that is set but empty counts as missing.
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(var);
        if (v && *v) return true;
    }
    return false;
}

std::unique_ptr<Backend> MakeBackend(const DisplayOptions& options, std::string* error, std::string* notice) {
    if (!options.headless && !options.noRender) {
        std::string why = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        if (DisplayAvailable()) {
            if (auto window = SdlBackend::Create(options, &why)) return window;
        }
        const std::string line = "no window: " + why + "; running headless";
        if (notice) *notice = line;
        else std::fprintf(stderr, "%s\n", line.c_str());
    }
    return HeadlessBackend::Create(options, error);
}

}  // namespace ws
