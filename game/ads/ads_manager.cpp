#include "game/ads/ads_manager.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace ws {

bool AdsManager::Logs = false;
Ref<AdsManager> AdsManager::_instance;

AdsManager* AdsManager::instance(World& world) {
    if (AdsManager* stored = _instance.get()) return stored;
    for (GameObject* root : world.RootObjects()) {
        if (AdsManager* found = root->GetComponentInChildren<AdsManager>()) {
            _instance = found;
            found->gameObject().DontDestroyOnLoad();
            return found;
        }
    }
    return nullptr;
}

void AdsManager::ResetForNewRun() {
    Logs = false;
    _instance = nullptr;
}

void AdsManager::ShowBanner() {
    Show_SmallBanner1();
    if (doubleBanner) Show_SmallBanner2();
}

void AdsManager::HideBothBanners() {
    Hide_SmallBanner1Event();
    if (doubleBanner) Hide_SmallBanner2Event();
}

void AdsManager::HideBanner1() { Hide_SmallBanner1Event(); }
void AdsManager::HideBanner2() { Hide_SmallBanner2Event(); }

}  // namespace ws
