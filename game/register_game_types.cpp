#include "game/register_game_types.h"

namespace ws {

void RegisterGameTypes() {}

}  // namespace ws
