#pragma once
// The primary network simulation's scripted mode, for tests: what the game asked for, and the
// answers and events a test fires.

#include <optional>
#include <string_view>

#include "platform/services/ads/ad_simulation.h"
#include "platform/services/ads/simulated_primary_network.h"

namespace ws {

// The scripted mode's controls, for tests. Each Fire call runs its callback on the network's
// thread and returns once it has run (the game's deferred work then waits for the next frame).
// A unit names the latest banner view created for it, or the latest full-screen ad loaded for it;
// a call that finds nothing to answer returns false.
class PrimaryNetworkScript : public CallCounts::Reader {
public:
    explicit PrimaryNetworkScript(SimulatedPrimaryNetwork::Impl& impl);

    // --- what the game asked for, besides the calls counted (loads: full-screen and banner) ---
    int pendingLoads(std::string_view unitId) const;  // not answered yet
    struct BannerState {
        bool visible = false;
        bool destroyed = false;
        AdPosition position = AdPosition::Bottom;
        AdSize size;
    };
    std::optional<BannerState> Banner(std::string_view unitId) const;

    // --- answers ---
    bool CompleteInitialization();
    // The oldest unanswered load of the unit: with an ad, with an error, or with neither.
    bool FillLoad(std::string_view unitId);
    bool FailLoad(std::string_view unitId, AdErrorCode code);
    bool AnswerLoadWithNothing(std::string_view unitId);

    // --- events of the unit's latest ad or view ---
    bool Paid(std::string_view unitId, AdValue value);
    bool Impression(std::string_view unitId);
    bool Click(std::string_view unitId);
    bool Opened(std::string_view unitId);
    bool Closed(std::string_view unitId);
    bool FailedToShow(std::string_view unitId, AdErrorCode code);
    // Runs the reward callback given to the latest Show of the unit's ad.
    bool Reward(std::string_view unitId, ws::Reward reward);

private:
    SimulatedPrimaryNetwork::Impl& impl_;
};

}  // namespace ws
