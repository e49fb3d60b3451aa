#include "game/analytics/logging.h"

#include <string>

#include "game/ads/ads_manager.h"
#include "game/analytics/main_thread_call.h"

namespace ws {

void Logging::Log(World& world, std::string_view message) {
    analytics_detail::OnMainThread(world, [&world, text = std::string(message)] {
        if (!AdsManager::Logs) world.log().Debug(text);
    });
}

}  // namespace ws
