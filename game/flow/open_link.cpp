/*
 * Tries the system's opener and falls back to a toast, so on false the player has already been
 * told.
 */
#include "game/flow/open_link.h"

#include "platform/engine/services.h"
#include "platform/engine/world.h"
#include "platform/render/ui/toast.h"

namespace ws {

bool OpenLinkForPlayer(World& world, std::string_view url) {
    UrlOpener* opener = world.Service<UrlOpener>();
    if (opener && opener->Open(url)) return true;
    ui::Toast::Show(world, kCannotOpenLink);
    return false;
}

}  // namespace ws
