#pragma once
// The primary ad network as the game sees it: initialisation, banner views, and the four
// full-screen kinds (interstitial, rewarded, rewarded interstitial, app-open).
//
// Threads: calls come from the main thread. Completions, events and reward callbacks may arrive
// on a thread of the network's own, so a handler that touches game state hands that work to
// RunOnMainThread. Handlers may outlive whoever added them: capture handles, not raw pointers.
//
//   network.LoadInterstitial(unit, {}, [&network](std::shared_ptr<InterstitialAd> ad,
//   std::optional<LoadAdError> e) {
//       if (!ad) return;                                  // on the network's thread
//       ad->events().impressionRecorded.Add([&network] { network.RunOnMainThread([] { /* game state */ });
//       });
//   });

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/ads/ad_types.h"

namespace ws {

// A banner of a fixed size at a screen anchor. It is visible from creation; it shows its ad once
// one has loaded, and refreshes it on its own while visible.
class BannerView {
public:
    virtual ~BannerView() = default;
    BannerEvents& events() { return events_; }

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetPosition(AdPosition position) = 0;
    // Takes the view away for good; it raises nothing afterwards.
    virtual void Destroy() = 0;
    // The response of the ad on display; none before the first load answered.
    virtual std::optional<ResponseInfo> GetResponseInfo() const = 0;

private:
    BannerEvents events_;
};

// What the full-screen kinds share. An ad is shown at most once.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    FullScreenAdEvents& events() { return events_; }

    // True while the ad is loaded and neither shown nor destroyed.
    virtual bool CanShowAd() const = 0;
    virtual void Destroy() = 0;
    virtual ResponseInfo GetResponseInfo() const = 0;

private:
    FullScreenAdEvents events_;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void Show() = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    virtual void Show() = 0;
};

// The reward callback runs when the player has earned the reward; never for an ad closed early.
using RewardCallback = std::function<void(const Reward&)>;

class RewardedAd : public FullScreenAd {
public:
    virtual void Show(RewardCallback onReward) = 0;
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    virtual void Show(RewardCallback onReward) = 0;
};

// A load answers once, with an ad or with an error (a broken network may give neither).
template <class Ad>
using AdLoadCompletion = std::function<void(std::shared_ptr<Ad> ad, std::optional<LoadAdError> error)>;

class PrimaryAdNetwork {
public:
    virtual ~PrimaryAdNetwork() = default;

    // Completes once the adapters have answered, whatever they answered.
    virtual void Initialize(std::function<void(const InitializationStatus&)> completion) = 0;

    virtual std::shared_ptr<BannerView> CreateBannerView(std::string unitId, AdSize size,
                                                         AdPosition position) = 0;

    virtual void LoadInterstitial(std::string unitId, const AdRequest& request,
                                  AdLoadCompletion<InterstitialAd> completion) = 0;
    virtual void LoadRewarded(std::string unitId, const AdRequest& request,
                              AdLoadCompletion<RewardedAd> completion) = 0;
    virtual void LoadRewardedInterstitial(std::string unitId, const AdRequest& request,
                                          AdLoadCompletion<RewardedInterstitialAd> completion) = 0;
    virtual void LoadAppOpen(std::string unitId, const AdRequest& request,
                             AdLoadCompletion<AppOpenAd> completion) = 0;

    // Runs the action on the main thread at the start of the next frame; actions keep their order.
    virtual void RunOnMainThread(std::function<void()> action) = 0;
};

}  // namespace ws
