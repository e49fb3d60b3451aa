#include "game/ads/loading_screen.h"

#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"

namespace ws::ads {

void LoadingScreen::Describe(TypeInfo<LoadingScreen>& t) { t.Field("aDs", &LoadingScreen::aDs); }

void LoadingScreen::OnEnable() { StartRoutine(HideAfterWait()); }

Routine LoadingScreen::HideAfterWait() {
    co_await WaitRealSeconds(kWaitRealSeconds);  // not slowed by the game's time scale
    gameObject().SetActive(false);
}

void LoadingScreen::OnDisable() {
    // Taken away with its object (scene unload, quitting) is not hidden: no ad then.
    if (gameObject().destroyRequested()) return;
    if (AdHandler* handler = aDs.get()) handler->ShowInterstitialAd();
}

}  // namespace ws::ads
