/*
 * Chooses between the stored address and the default one and passes it to OpenLinkForPlayer. The
 * player's toast comes from that call, so Open adds only the log entry.
 */
#include "game/flow/store_listing.h"

#include "game/flow/open_link.h"
#include "platform/engine/services.h"
#include "platform/engine/settings.h"
#include "platform/engine/world.h"

namespace ws::store_listing {

std::string Address(Settings& settings) {
    const std::string stored = settings.GetString(kSettingKey);
    if (!stored.empty()) return stored;
    return std::string(kPrefix) + std::string(kAppId);
}

bool Open(World& world) {
    const std::string address = Address(world.settings());
    if (OpenLinkForPlayer(world, address)) return true;
    // Looking the opener up again tells a refused address from a missing opener.
    world.log().Warning(world.Service<UrlOpener>() ? "the store listing address was refused: " + address
                                                   : "no URL opener: the store listing stays closed");
    return false;
}

}  // namespace ws::store_listing
