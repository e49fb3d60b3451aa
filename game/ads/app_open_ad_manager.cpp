#include "game/ads/app_open_ad_manager.h"

namespace ws {

Ref<AppOpenAdManager> AppOpenAdManager::Instance;

void AppOpenAdManager::ResetForNewRun() { Instance = nullptr; }

}  // namespace ws
