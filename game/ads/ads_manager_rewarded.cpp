// The ad manager's rewarded formats: the rewarded video, on the primary network with the second
// network behind it, and the rewarded interstitial that stands in when no video can be shown;
// and the manager as the second network's listener, for the video and the interstitial alike.

#include "game/ads/ads_manager.h"

#include <cstdio>
#include <utility>

#include "game/ads/second_network_listener.h"
#include "game/analytics/log_helper.h"
#include "game/analytics/logging.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
std::string Whole(double amount) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", amount);
    return buffer;
}
}  // namespace

// --- rewarded video ----------------------------------------------------------------------------

bool AdsManager::IsRewardedAdReady() { return rewardBasedVideo && rewardBasedVideo->CanShowAd(); }

void AdsManager::LoadRewardedVideo() {
    rewardedVideo_.Load(
        IsRewardedAdReady(),
        TieredFormat::Request<RewardedAd>{&PrimaryAdNetwork::LoadRewarded, ADMOB_ID.RewardedVideoID,
                                          Events::LoadRewardedVideo_High_Ecpm, &AdsManager::rewardBasedVideo,
                                          &AdsManager::SubscribeRewarded},
        [this] {
            // No listener: none of the manager's load callbacks hears of this load.
            if (SecondAdNetwork* network = second()) network->Load(ADMOB_ID.OzmiRewardedVideoID);
        });
}

// The deferred stages of the held video's events; each does nothing once the format has gone to
// the second network.
void AdsManager::SubscribeRewarded(const std::shared_ptr<RewardedAd>& ad) {
    rewardedVideo_.Subscribe(
        *ad, {.impression = rewardedVideo_.ServedOnImpression(Events::RewardedVideo_Loaded_High_Ecpm),
              .opened =
                  [](AdsManager& m) {
                      if (!RewardVideo_High_Ecpm) return;
                      m.rewardedVideo_.Served(AdsLoadingStatus::NotLoaded);
                      if (m.successAction) m.successAction();
                      LogHelper::LogSender(m.world(), Events::RewardedVideo_Displayed_High_Ecpm);
                  },
              .closed =
                  [](AdsManager& m) {
                      if (!RewardVideo_High_Ecpm) return;
                      m.rewardedVideo_.Served(AdsLoadingStatus::NotLoaded);
                      Logging::Log(m.world(), "KV >> Admob:rad:Closed_H_Ecpm");
                      LogHelper::LogSender(m.world(), Events::RewardedVideo_Closed_High_Ecpm);
                      m.LoadRewardedVideo();
                  },
              .failedToShow =
                  rewardedVideo_.FailsOver(Events::RewardedVideo_NoInventory_High_Ecpm, [](AdsManager& m) {
                      if (m.failAction) m.failAction();
                  })});
}

bool AdsManager::ShowVideo(bool successAtReward) {
    if (RewardVideo_High_Ecpm) {
        LogHelper::LogSender(world(), Events::ShowRewardedVideo_High_Ecpm);
        if (!IsRewardedAdReady()) return false;
        MarkAppOpenShowing();
        LogHelper::LogSender(world(), Events::RewardedVideo_WillDisplay_High_Ecpm);
        rewardBasedVideo->Show([s = rewardedVideo_.stages(), successAtReward](const Reward& reward) {
            s.Defer([reward, successAtReward](AdsManager& m) {
                if (successAtReward && m.successAction) m.successAction();
                Logging::Log(m.world(),
                             "Rewarded ad granted a reward: " + Whole(reward.amount) + " " + reward.type);
            });
        });
    } else if (OzmiRewarded) {
        MarkAppOpenShowing();
        if (SecondAdNetwork* network = second()) network->Show(ADMOB_ID.OzmiRewardedVideoID, listener_);
    }
    return true;
}

void AdsManager::ShowMyRewardedVideo(Action Success, Action Fail) {
    AssertMainThread();
    successAction = std::move(Success);
    failAction = std::move(Fail);
    if (!ShowVideo(true)) ShowRewardedInterstitial();
}

void AdsManager::ShowRewardedVideo(Action Success, Action Fail) {
    AssertMainThread();
    successAction = std::move(Success);
    failAction = std::move(Fail);
    ShowRewardedVideo(RewardUserDelegate(NotifyReward));
}

void AdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) {
    AssertMainThread();
    NotifyReward = std::move(_delegate);
    ShowVideo(false);
}

// --- rewarded interstitial ---------------------------------------------------------------------

bool AdsManager::IsRewardedInterstitialAdReady() {
    return rewardedInterstitialAd && rewardedInterstitialHighECPMLoaded;
}

void AdsManager::LoadRewardedInterstitial() {
    rewardedInterstitial_.Load(IsRewardedInterstitialAdReady(),
                               TieredFormat::Request<RewardedInterstitialAd>{
                                   &PrimaryAdNetwork::LoadRewardedInterstitial, ADMOB_ID.RewardedIntID,
                                   Events::LoadRewardedInterstitialAd_H_ECPM,
                                   &AdsManager::rewardedInterstitialAd, &AdsManager::RegisterEventHandlers});
}

void AdsManager::RegisterEventHandlers(const std::shared_ptr<RewardedInterstitialAd>& ad) {
    rewardedInterstitialHighECPMLoaded = true;
    if (ad) SubscribeRewardedInterstitial(ad);
}

// Its status stays Loading from the request until it is shown: no handler sets it to Loaded.
void AdsManager::SubscribeRewardedInterstitial(const std::shared_ptr<RewardedInterstitialAd>& ad) {
    rewardedInterstitial_.Subscribe(
        *ad, {.opened =
                  [](AdsManager& m) {
                      riAdStatus = AdsLoadingStatus::NotLoaded;
                      LogHelper::LogSender(m.world(), Events::RewardedInterstitialAdDisplayed_H_ECPM);
                  },
              .closed =
                  [](AdsManager& m) {
                      m.rewardedInterstitialHighECPMLoaded = false;
                      riAdStatus = AdsLoadingStatus::NotLoaded;
                      LogHelper::LogSender(m.world(), Events::RewardedInterstitialAdClosed_H_ECPM);
                      m.LoadRewardedInterstitial();
                  },
              // The loaded mark stays and the ad stays held: it is offered again at the next request.
              .failedToShow =
                  [](AdsManager& m) {
                      riAdStatus = AdsLoadingStatus::NotLoaded;
                      Logging::Log(m.world(), "Admob:riad:FailedToShow:HCPM");
                      if (m.failAction) m.failAction();
                  }});
}

void AdsManager::ShowRewardedInterstitial() {
    AssertMainThread();
    LogHelper::LogSender(world(), Events::ShowRewardedInterstitialAd_H_ECPM);
    if (!IsRewardedInterstitialAdReady()) return;
    MarkAppOpenShowing();
    rewardedInterstitialAd->Show([s = rewardedInterstitial_.stages()](const Reward& reward) {
        s.Defer([reward](AdsManager& m) { m.userEarnedRewardCallback(reward); });
    });
}

void AdsManager::ShowRewardedInterstitial(Action Success, Action Fail) {
    successAction = std::move(Success);
    failAction = std::move(Fail);
    ShowRewardedInterstitial();
}

void AdsManager::ShowRewardedInterstitialAd(RewardUserDelegate _delegate) {
    NotifyReward = std::move(_delegate);
    ShowRewardedInterstitial();
}

void AdsManager::userEarnedRewardCallback(const Reward&) {
    AssertMainThread();
    if (successAction) successAction();
}

// --- the second network's answers (main thread) ------------------------------------------------

// A unit is the interstitial's when it names the second network's interstitial, else the video's
// when it names its rewarded unit; any other unit gets only the debug lines.
TieredFormat* AdsManager::SecondNetworkFormat(const std::string& unit) {
    if (unit == ADMOB_ID.OzmiInterstitialID) return &interstitial_;
    if (unit == ADMOB_ID.OzmiRewardedVideoID) return &rewardedVideo_;
    return nullptr;
}

void AdsManager::OnSecondInitialized() {
    LogHelper::LogGAEvent(world(), "ozmi_advertisement_initialized_done");
}

void AdsManager::OnSecondInitFailed(SecondNetworkInitError error, const std::string& message) {
    world().log().Debug("ozmi_advertisement_initialization_failed: " +
                        std::string(SecondNetworkErrorName(error)) + " - " + message);
}

void AdsManager::OnSecondLoaded(const std::string& unit) {
    AssertMainThread();
    world().log().Debug("Enter1");
    if (TieredFormat* format = SecondNetworkFormat(unit)) {
        format->status() = AdsLoadingStatus::Loaded;
        format->Select(false);
    }
}

// A failed load selects the second network just as a filled one does.
void AdsManager::OnSecondLoadFailed(const std::string& unit, SecondNetworkLoadError error,
                                    const std::string& message) {
    world().log().Debug("Error loading Ad Unit: " + unit + " - " +
                        std::string(SecondNetworkErrorName(error)) + " - " + message);
    OnSecondLoaded(unit);
    if (SecondNetworkFormat(unit) == &rewardedVideo_) world().log().Debug("Ad_Failed");
}

// Back to the primary network, with the status Loaded.
void AdsManager::OnSecondShowFailure(const std::string& unit, SecondNetworkShowError error,
                                     const std::string& message) {
    AssertMainThread();
    world().log().Debug("Error showing Ad Unit " + unit + ": " + std::string(SecondNetworkErrorName(error)) +
                        " - " + message);
    if (TieredFormat* format = SecondNetworkFormat(unit)) {
        format->status() = AdsLoadingStatus::Loaded;
        format->Select(true);
    }
}

// The interstitial returns to the primary network without a new load; the video only when it
// was watched to the end, and then it rewards and asks the second network again.
void AdsManager::OnSecondShowComplete(const std::string& unit, ShowCompletionState state) {
    AssertMainThread();
    TieredFormat* format = SecondNetworkFormat(unit);
    if (format == &interstitial_) {
        iAdStatus = AdsLoadingStatus::NotLoaded;
        interstitial_.Select(true);
        world().log().Debug("Ad_completed");
    } else if (format == &rewardedVideo_ && state == ShowCompletionState::Completed) {
        world().log().Debug("Ozmi Ads Rewarded Ad Completed");
        rewardedVideo_.Select(true);
        if (NotifyReward) NotifyReward();
        world().log().Debug("Ad_completed");
        if (SecondAdNetwork* network = second()) network->Load(ADMOB_ID.OzmiRewardedVideoID, listener_);
    }
}

}  // namespace ws
