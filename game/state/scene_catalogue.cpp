#include "game/state/scene_catalogue.h"

#include "platform/engine/settings.h"

namespace ws {

bool IsUnlocked(Settings& settings, std::string_view key) { return settings.GetInt(key, 0) == 1; }

void Unlock(Settings& settings, std::string_view key) { settings.SetInt(key, 1); }

}  // namespace ws
