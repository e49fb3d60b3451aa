#include "game/register_game_types.h"

#include "game/audio/sound_manager.h"
#include "game/state/game_manager.h"
#include "platform/audio/audio_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/static_state.h"
#include "platform/engine/type_registry.h"
#include "platform/render/render_types.h"

namespace ws {

void RegisterGameTypes() {
    TypeRegistry& types = TypeRegistry::Global();
    if (types.Of<SoundManager>()) return;
    RegisterStaticReset(&GameManager::ResetForNewRun);
    RegisterStaticReset(&SoundManager::ResetForNewRun);
    // --- state and audio ---
    types.Register<SoundManager>("SoundManager");
}

void RegisterAllTypes() {
    RegisterEngineTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterGameTypes();
}

}  // namespace ws
