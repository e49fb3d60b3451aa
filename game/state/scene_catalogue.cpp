/*
 * Keeps each dish lock as an int in the stored settings, where a key with no entry reads as 0 and
 * so as locked.
 */
#include "game/state/scene_catalogue.h"

#include <string>

#include "platform/engine/settings.h"
#include "platform/engine/world.h"

namespace ws {

bool IsUnlocked(Settings& settings, std::string_view key) { return settings.GetInt(key, 0) == 1; }

void Unlock(World& world, std::string_view key) {
    world.settings().SetInt(key, 1);
    world.log().Debug("unlock: \"" + std::string(key) + "\" is open");
}

}  // namespace ws
