/*
 * Keeps the load statuses of the ad formats and a small reward path on top of the show operations
 * a subclass supplies. ShowRewardVideo wraps GiveReward in a callback and hands it to
 * ShowRewardedAdsBoth, which passes it to one of the two rewarded formats. The statuses are
 * static, so they outlast a single handler until ResetForNewRun puts them back.
 */
#include "game/ads/ad_handler.h"

#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

AdsLoadingStatus AdHandler::rAdStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus AdHandler::riAdStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus AdHandler::iAdStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus AdHandler::smallBannerStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus AdHandler::small2ndBannerStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus AdHandler::mediumBannerStatus = AdsLoadingStatus::NotLoaded;

void AdHandler::Describe(TypeInfo<AdHandler>& t) {
    t.Field("EnableTestModeAds", &AdHandler::EnableTestModeAds);
    t.Field("DisableDebugLogs", &AdHandler::DisableDebugLogs);
    t.Field("Loading", &AdHandler::Loading);
    t.Method("ShowRewardVideo", &AdHandler::ShowRewardVideo);
    t.Method("GiveReward", &AdHandler::GiveReward);
}

void AdHandler::ResetForNewRun() {
    rAdStatus = riAdStatus = iAdStatus = AdsLoadingStatus::NotLoaded;
    smallBannerStatus = small2ndBannerStatus = mediumBannerStatus = AdsLoadingStatus::NotLoaded;
}

void AdHandler::ShowRewardedAdsBoth(RewardUserDelegate d) {
    // The turn passes on each call, whether or not an ad came up: calls one and three ask for the
    // video, call two for the interstitial.
    if (a == 0) {
        ShowRewardedVideo(std::move(d));
        a = 1;
    } else if (a == 1) {
        ShowRewardedInterstitialAd(std::move(d));
        a = 0;
    }
}

void AdHandler::ShowRewardVideo() {
    // A handle, not `this`: the network may report the reward after this handler is gone.
    ShowRewardedAdsBoth([self = Ref<AdHandler>(this)] {
        if (AdHandler* handler = self.get()) handler->GiveReward();
    });
}

void AdHandler::GiveReward() { world().log().Debug("RewardGiven"); }

}  // namespace ws
