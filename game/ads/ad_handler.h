#pragma once
// The ad contract: every ad operation the game and the ad helpers call, the class-wide load
// status of each format, the wait overlay, and a small reward helper. The ad manager is its one
// implementation; it keeps the operations in this order.

#include <functional>

#include "game/ads/ads_loading_status.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/services/ads/ad_types.h"

namespace ws {

template <class T>
struct TypeInfo;

class AdHandler : public Component {
public:
    // How a caller of the reward operations is told the reward is earned.
    using RewardUserDelegate = std::function<void()>;
    using AfterLoading = std::function<void()>;  // same shape; nothing uses it

    // --- scene data ---
    bool EnableTestModeAds = false;  // test unit record, second network in test mode
    bool DisableDebugLogs = true;    // copied into AdsManager::Logs when the manager is created
    ObjectRef Loading;               // the wait overlay raised for a moment before an interstitial

    // --- class-wide load statuses, NotLoaded at start, never persisted ---
    static AdsLoadingStatus rAdStatus;             // rewarded video
    static AdsLoadingStatus riAdStatus;            // rewarded interstitial
    static AdsLoadingStatus iAdStatus;             // interstitial
    static AdsLoadingStatus smallBannerStatus;     // first small banner
    static AdsLoadingStatus small2ndBannerStatus;  // second small banner
    static AdsLoadingStatus mediumBannerStatus;    // medium rectangle

    static void Describe(TypeInfo<AdHandler>& t);
    static void ResetForNewRun();

    // --- the contract ---
    virtual bool IsInterstitialAdReady() = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual void showWaitInterstitial() = 0;
    virtual void LoadInterstitialAd() = 0;
    virtual bool IsSmallFirstBannerReady() = 0;
    virtual void Load_SmallBanner1() = 0;
    virtual void Show_SmallBanner1() = 0;
    virtual void Hide_SmallBanner1Event() = 0;
    virtual bool IsSecondBannerReady() = 0;
    virtual void Load_SmallBanner2() = 0;
    virtual void Show_SmallBanner2() = 0;
    virtual void Hide_SmallBanner2Event() = 0;
    virtual bool IsMediumBannerReady() = 0;
    virtual void LoadMediumBanner() = 0;
    virtual void ShowMediumBanner(AdPosition position) = 0;
    virtual void ShowMediumBanner() = 0;  // bottom left
    virtual void HideMediumBannerEvent() = 0;
    virtual bool IsRewardedAdReady() = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual void ShowRewardedVideo(RewardUserDelegate onReward) = 0;
    virtual void LoadRewardedInterstitial() = 0;
    virtual void ShowRewardedInterstitialAd(RewardUserDelegate onReward) = 0;
    virtual bool IsRewardedInterstitialAdReady() = 0;

    // --- the reward helper; public so authored controls can bind to it ---
    // Rewarded video and rewarded interstitial in turn, starting with the video.
    void ShowRewardedAdsBoth(RewardUserDelegate d);
    void ShowRewardVideo();  // ShowRewardedAdsBoth with GiveReward
    void GiveReward();       // the debug line "RewardGiven", always (not gated)

private:
    int a = 0;  // which rewarded format ShowRewardedAdsBoth asks for next
};

}  // namespace ws
