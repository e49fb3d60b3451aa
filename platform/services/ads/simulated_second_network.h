#pragma once
// The second ad network this build ships: a simulation whose listener callbacks all arrive on
// the main thread, through the world's main-thread queue (at the start of a frame).
//
// - Initialising takes the configured delay; it fails for an empty game id.
// - Loading a unit takes the format's latency and fills at its rate; it fails before the network
//   was asked to initialise, while offline, and while the format's frequency cap is reached
//   (NO_FILL). A loaded unit is used up by one show.
// - A show fails with NOT_READY when the unit has nothing loaded, ALREADY_SHOWING while another
//   full-screen ad is up, INTERNAL_ERROR outside the foreground, and VIDEO_PLAYER_ERROR at the
//   format's show-failure rate. Otherwise: start, perhaps a click, then complete once closed,
//   COMPLETED when watched to the end of the countdown and SKIPPED before it.
//
// In scripted mode nothing happens by itself; script() fires what a test asks for.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/main_thread_queue.h"
#include "platform/services/ads/ad_screen.h"
#include "platform/services/ads/ad_simulation.h"
#include "platform/services/ads/ads_config.h"
#include "platform/services/ads/second_ad_network.h"

namespace ws {

class SecondNetworkScript;

class SimulatedSecondNetwork final : public SecondAdNetwork {
public:
    static constexpr double kWatchedLead = 0.2;  // closing this close to the end still counts

    SimulatedSecondNetwork(const AdsConfig& config, MainThreadQueue& mainThread,
                           std::shared_ptr<AdScreen> screen, DeviceProbe device = {});
    ~SimulatedSecondNetwork() override;

    void Initialize(std::string gameId, bool testMode,
                    std::weak_ptr<SecondNetworkInitListener> listener) override;
    void Load(std::string unitId, std::weak_ptr<SecondNetworkLoadListener> listener = {}) override;
    void Show(std::string unitId, std::weak_ptr<SecondNetworkShowListener> listener) override;

    // --- the simulation, main thread ---
    void Advance(double now);
    bool initialized() const;
    bool testMode() const;
    const std::string& gameId() const;

    // Scripted mode only.
    SecondNetworkScript& script();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::unique_ptr<SecondNetworkScript> script_;
};

// The scripted mode's controls. Each answer goes to the listener of the unit's latest load or
// show (or the initialisation listener), posted to the main thread: step a frame to see it run.
// False when there is no live listener to answer.
class SecondNetworkScript : public CallCounts::Reader {
public:
    explicit SecondNetworkScript(SimulatedSecondNetwork::Impl& impl);

    // Whether the unit's latest load came with a listener.
    bool lastLoadHadListener(std::string_view unitId) const;

    bool CompleteInitialization();
    bool FailInitialization(SecondNetworkInitError error, std::string message);
    bool Loaded(std::string_view unitId);
    bool LoadFailed(std::string_view unitId, SecondNetworkLoadError error, std::string message);
    bool ShowStart(std::string_view unitId);
    bool ShowClick(std::string_view unitId);
    bool ShowComplete(std::string_view unitId, ShowCompletionState state);
    bool ShowFailure(std::string_view unitId, SecondNetworkShowError error, std::string message);

private:
    SimulatedSecondNetwork::Impl& impl_;
};

}  // namespace ws
