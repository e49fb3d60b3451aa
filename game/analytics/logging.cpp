/*
 * Copies the message into the closure, because a call from another thread runs it after the
 * caller's view may be gone.
 */
#include "game/analytics/logging.h"

#include <string>

#include "game/analytics/main_thread_call.h"

namespace ws {

bool Logging::Silent = false;

void Logging::Log(World& world, std::string_view message) {
    analytics_detail::OnMainThread(world, [&world, text = std::string(message)] {
        if (!Silent) world.log().Debug(text);
    });
}

}  // namespace ws
