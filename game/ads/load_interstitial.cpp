/*
 * Polls a stored setting every frame and, after a delay, asks the first ad handler found under the
 * world's root objects for an interstitial.
 */
#include "game/ads/load_interstitial.h"

#include "game/ads/ad_handler.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

void LoadInterstitial::Describe(TypeInfo<LoadInterstitial>& t) {
    t.Field("count", &LoadInterstitial::count);
    t.Field("intLoaded", &LoadInterstitial::intLoaded);
}

void LoadInterstitial::Update() {
    Settings& settings = world().settings();
    if (settings.GetInt(kTrigger) != kAsk) {
        check = false;
        return;
    }
    if (check) return;
    // With frames of 0.5 s the count stands at 3.0 after six of them and passes the 3.3 s delay on
    // the seventh.
    count += static_cast<float>(world().time().deltaTime);
    if (count < kDelay) return;
    intLoaded = true;
    for (GameObject* root : world().RootObjects()) {
        if (AdHandler* handler = root->GetComponentInChildren<AdHandler>()) {
            handler->LoadInterstitialAd();
            break;
        }
    }
    count = 0;
    check = true;
    settings.SetInt(kTrigger, 0);
}

}  // namespace ws
