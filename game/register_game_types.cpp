#include "game/register_game_types.h"

#include "game/ads/ad_handler.h"
#include "game/ads/admob_id.h"
#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/ads/vexa_ad_handler.h"
#include "game/analytics/firebase_init.h"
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
    // --- analytics and ads ---
    RegisterStaticReset(&AdHandler::ResetForNewRun);
    RegisterStaticReset(&AdsManager::ResetForNewRun);
    RegisterStaticReset(&AppOpenAdManager::ResetForNewRun);
    types.Register<FirebaseInit>("FirebaseInit");
    types.Register<AdHandler>("AdHandler");
    types.Register<ADMobID>(ADMobID::kTypeName);
    types.Register<VexaAdHandler>("VexaAdHandler");
}

void RegisterAllTypes() {
    RegisterEngineTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterGameTypes();
}

}  // namespace ws
