/*
 * Tries a window first and falls back to headless drawing, so a run without a display still
 * starts. A failed window attempt says its reason through `notice` or stderr, while a failed
 * headless start leaves the backend null and is left to `error`.
 */
#include "app/backend_choice.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/sdl/render_setup.h"
#include "platform/sdl/sdl_backend.h"

namespace ws {

bool DisplayAvailable() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(var);
        // A variable that is set but empty counts as unset.
        if (v && *v) return true;
    }
    return false;
}

ChosenBackend ChooseBackend(const DisplayOptions& options, std::string* error, std::string* notice) {
    const auto say = [&](const std::string& line) {
        // Each call says at most one line, so this assignment overwrites nothing said earlier.
        if (notice)
            *notice = line;
        else
            std::fprintf(stderr, "%s\n", line.c_str());
    };
    ChosenBackend chosen;
    if (!options.headless && !options.noRender) {
        std::string why = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        if (DisplayAvailable()) {
            if ((chosen.backend = SdlBackend::Create(options, &why))) {
                // Only the offscreen renderer keeps frames to write; say so rather than write nothing.
                if (!options.screenshot.empty() || !options.screenshotsAt.empty())
                    say("screenshots are written by headless runs (add --headless); this window run writes none");
                return chosen;
            }
        }
        say("no window: " + why + "; running headless");
    }
    std::optional<RenderParts> parts = SdlHeadlessParts(options, error);
    if (!parts) return chosen;
    std::unique_ptr<HeadlessBackend> headless = HeadlessBackend::Create(options, std::move(*parts), error);
    // The plain pointer is taken before the move, which empties `headless`; `chosen.backend` keeps
    // ownership.
    chosen.headless = headless.get();
    chosen.backend = std::move(headless);
    return chosen;
}

}  // namespace ws
