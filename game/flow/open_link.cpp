#include "game/flow/open_link.h"

#include "platform/engine/services.h"
#include "platform/engine/world.h"
#include "platform/render/ui/toast.h"

namespace ws {

bool OpenLinkForPlayer(World& world, std::string_view url) {
    UrlOpener* opener = world.Service<UrlOpener>();
    // The system's opener may start and only then find it has nothing to open the link with.
    if (opener && opener->Open(url, [&world] { ui::Toast::Show(world, kCannotOpenLink); })) return true;
    ui::Toast::Show(world, kCannotOpenLink);
    return false;
}

}  // namespace ws
