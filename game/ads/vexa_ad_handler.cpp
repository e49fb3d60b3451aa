/*
 * Forwards ad requests from the scenes to the ad managers, keeping no state of its own beyond a
 * once-per-run flag in GameConstants. Code calls the static operations directly, while authored
 * controls come in through the names bound in Describe. Each call looks its manager up afresh, so
 * with none there the forwarded call is simply skipped.
 */
#include "game/ads/vexa_ad_handler.h"

#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/analytics/analytics.h"
#include "game/state/game_manager.h"
#include "platform/engine/type_registry.h"

namespace ws {

void VexaAdHandler::Describe(TypeInfo<VexaAdHandler>& t) {
    // Authored controls refer to these strings, so a string must stay as it is even if its method
    // is renamed.
    t.Method("init", &VexaAdHandler::InitByName);
    t.Method("showBanner", &VexaAdHandler::ShowBannerByName);
    t.Method("hideBanner", &VexaAdHandler::HideBannerByName);
    t.Method("ShowInterstitial", &VexaAdHandler::ShowInterstitialByName);
    t.Method("ShowOpenAd", &VexaAdHandler::ShowOpenAdByName);
    t.Method("showMREC", &VexaAdHandler::ShowMrecByName);
    t.Method("hideMREC", &VexaAdHandler::HideMrecByName);
}

void VexaAdHandler::init(World& world, bool /*consent*/) {
    if (GameConstants::firstTimeCheck) return;
    // Set before the manager is looked up: if none is there yet, later calls still return early,
    // and the banner then needs showBanner.
    GameConstants::firstTimeCheck = true;
    Analytics::initialize(true);
    if (AdsManager* manager = AdsManager::instance(world)) manager->ShowBanner();
}

void VexaAdHandler::showBanner(World& world) {
    if (AdsManager* manager = AdsManager::instance(world)) manager->ShowBanner();
}

void VexaAdHandler::hideBanner(World& world) {
    if (AdsManager* manager = AdsManager::instance(world)) manager->HideBothBanners();
}

void VexaAdHandler::ShowInterstitial(World& world) {
    if (AdsManager* manager = AdsManager::instance(world)) manager->showWaitInterstitial();
}

void VexaAdHandler::ShowOpenAd(World&) {
    if (AppOpenAdManager* appOpen = AppOpenAdManager::Instance.get()) appOpen->ShowAppOpenAd();
}

void VexaAdHandler::showMREC(World& world) {
    if (AdsManager* manager = AdsManager::instance(world)) {
        manager->ShowMediumBanner();
        manager->HideBanner1();
    }
}

void VexaAdHandler::hideMREC(World& world) {
    if (AdsManager* manager = AdsManager::instance(world)) {
        manager->HideMediumBannerEvent();
        manager->Show_SmallBanner1();
    }
}

}  // namespace ws
