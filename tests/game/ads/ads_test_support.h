#pragma once
// A world with the scripted networks, a switchable reachability, recorded analytics and a live
// ad manager, for the tests of the game's ad code. The primary network's answers run on its own
// thread as they would for real; a frame later the manager's deferred stages have run.

#include <memory>
#include <string>
#include <vector>

#include "game/ads/ads_manager.h"
#include "platform/services/ads/simulated_ads.h"
#include "platform/services/analytics/recording_analytics.h"
#include "tests/support/test_world.h"

namespace ws::test {

class SwitchableReachability : public ReachabilityService {
public:
    Reachability now = Reachability::ViaLocalNetwork;
    Reachability Current() override { return now; }
};

// The units of the record the manager selects (production: EnableTestModeAds is false).
ADMobID TestUnits();

class AdsWorld {
public:
    explicit AdsWorld(const std::string& configJson = R"({"scripted": true})");

    // Adds the manager on an object of its own (created at once, as a scene would).
    AdsManager& AddManager(bool doubleBanner = false, GameObject* waitOverlay = nullptr);
    // The first frame, then the primary network's completion and the frame that hands it over.
    void StartOnline();
    void Frame() { tw.Frames(1); }

    PrimaryNetworkScript& primary() { return ads.primary->script(); }
    SecondNetworkScript& second() { return ads.second->script(); }
    std::vector<std::string> Events() const { return analytics->names(); }
    int CountEvent(const std::string& name) const;
    void ClearEvents() { analytics->Clear(); }

    TestWorld tw;
    std::shared_ptr<SwitchableReachability> reachability = std::make_shared<SwitchableReachability>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    SimulatedAds ads;
    AdsManager* manager = nullptr;
};

}  // namespace ws::test
