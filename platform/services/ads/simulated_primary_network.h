#pragma once
// The primary ad network this build ships: a simulation with a real lifecycle, whose completions,
// events and reward callbacks arrive on a thread of its own.
//
// - Loading takes the format's latency; it fills at the format's rate (seeded), fails with
//   NetworkError offline, InvalidRequest for an empty unit, and NoFill while the format's
//   frequency cap is reached.
// - A full-screen ad is shown once: opened, then an impression with its paid event, perhaps a
//   click, then dismissed when the player (or the presenter, at the end of the countdown) closes
//   it. A show fails with AdReused, AdNotReady, AnotherAdShowing, AppNotInForeground, or at the
//   format's show-failure rate with Internal. A rewarded kind earns its reward near the end of
//   the countdown (kRewardLead before it), delivered before or after the dismissal as the config
//   says; closed earlier, it earns nothing. An app-open ad older than kAppOpenLifetime still
//   shows, but earns nothing: no paid event.
// - A banner view shows its ad once loaded and visible: an impression and a paid event for each
//   ad, and a new ad every refreshSeconds while visible.
// - Loads also fail with Internal at the format's internal-error rate.
//
// Time is the clock given to Advance (the world's real time, so a headless run may go faster
// than the wall clock). Each Advance runs what has come due and waits until its callbacks have
// run on the network's thread, so a seed and the same calls give the same run.
//
// In scripted mode nothing happens by itself: calls are recorded, and a test fires exactly the
// callbacks it wants through script() (primary_network_script.h), on the network's thread as the
// real network would.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/main_thread_queue.h"
#include "platform/services/ads/ad_screen.h"
#include "platform/services/ads/ad_simulation.h"
#include "platform/services/ads/ads_config.h"
#include "platform/services/ads/primary_ad_network.h"

namespace ws {

class PrimaryNetworkScript;

class SimulatedPrimaryNetwork final : public PrimaryAdNetwork {
public:
    static constexpr double kRewardLead = 0.2;            // seconds before the countdown's end
    static constexpr double kImpressionDelay = 0.25;      // after opening
    static constexpr double kAppOpenLifetime = 4 * 3600;  // seconds

    SimulatedPrimaryNetwork(const AdsConfig& config, MainThreadQueue& mainThread,
                            std::shared_ptr<AdScreen> screen, DeviceProbe device = {});
    ~SimulatedPrimaryNetwork() override;

    void Initialize(std::function<void(const InitializationStatus&)> completion) override;
    std::shared_ptr<BannerView> CreateBannerView(std::string unitId, AdSize size,
                                                 AdPosition position) override;
    void LoadInterstitial(std::string unitId, const AdRequest& request,
                          AdLoadCompletion<InterstitialAd> completion) override;
    void LoadRewarded(std::string unitId, const AdRequest& request,
                      AdLoadCompletion<RewardedAd> completion) override;
    void LoadRewardedInterstitial(std::string unitId, const AdRequest& request,
                                  AdLoadCompletion<RewardedInterstitialAd> completion) override;
    void LoadAppOpen(std::string unitId, const AdRequest& request,
                     AdLoadCompletion<AppOpenAd> completion) override;
    void RunOnMainThread(std::function<void()> action) override;

    // --- the simulation, main thread ---
    void Advance(double now);

    // A banner as the screen shows it: visible, not destroyed, with an ad. A view the game no
    // longer holds is taken away as if destroyed.
    struct BannerOnScreen {
        uint64_t id = 0;
        std::string unitId;
        AdSize size;
        AdPosition position = AdPosition::Bottom;
    };
    std::vector<BannerOnScreen> VisibleBanners() const;
    // The player tapped a banner: clicked, then its landing page opens and, kLandingSeconds
    // later, closes again.
    void ClickBanner(uint64_t id);
    static constexpr double kLandingSeconds = 2;

    // True on the network's callback thread.
    bool IsCallbackThread() const;

    // Scripted mode only.
    PrimaryNetworkScript& script();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::unique_ptr<PrimaryNetworkScript> script_;
};

}  // namespace ws
