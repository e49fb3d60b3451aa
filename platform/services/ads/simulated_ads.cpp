#include "platform/services/ads/simulated_ads.h"

#include "platform/engine/services.h"

namespace ws {

namespace {

// Step 2 of the frame: what has come due by now happens, so the callbacks it raises are handed
// to the main thread in time for the next frame's queue.
class SimulatedAdsClock final : public System {
public:
    explicit SimulatedAdsClock(SimulatedAds ads) : ads_(std::move(ads)) {}
    void ReadInput(World& world) override {
        const double now = world.time().unscaledTime;
        ads_.primary->Advance(now);
        ads_.second->Advance(now);
        ads_.consent->Advance(now);
    }

private:
    SimulatedAds ads_;
};

}  // namespace

DeviceProbe WorldDeviceProbe(World& world) {
    DeviceProbe probe;
    probe.inForeground = [&world] { return !world.appPaused(); };
    probe.online = [&world] {
        ReachabilityService* reach = world.Service<ReachabilityService>();
        return !reach || reach->Current() != Reachability::NotReachable;
    };
    return probe;
}

SimulatedAds InstallSimulatedAds(World& world, const AdsConfig& config) {
    SimulatedAds ads;
    const DeviceProbe device = WorldDeviceProbe(world);
    ads.screen = std::make_shared<AdScreen>();
    ads.primary = std::make_shared<SimulatedPrimaryNetwork>(config, world.mainThread(), ads.screen, device);
    ads.second = std::make_shared<SimulatedSecondNetwork>(config, world.mainThread(), ads.screen, device);
    ads.consent = std::make_shared<SimulatedConsentService>(
        config.consent, world.mainThread(), [&world]() -> Settings& { return world.settings(); }, device);

    // As on a phone, a full-screen ad sends the game to the background until it is closed: the
    // app is paused at the start of the next frame, and resumed likewise. The window's own pause
    // (minimised, hidden) is a reason of its own, so either may end first.
    ads.screen->SetCoverListener([&world](bool covered) {
        world.mainThread().Post([&world, covered] { world.SetAppPaused(covered, "ad"); });
    });

    world.Provide<AdScreen>(ads.screen);
    world.Provide<PrimaryAdNetwork>(ads.primary);
    world.Provide<SimulatedPrimaryNetwork>(ads.primary);
    world.Provide<SecondAdNetwork>(ads.second);
    world.Provide<SimulatedSecondNetwork>(ads.second);
    world.Provide<ConsentService>(ads.consent);
    world.Provide<SimulatedConsentService>(ads.consent);
    world.AddSystem(std::make_unique<SimulatedAdsClock>(ads));
    return ads;
}

}  // namespace ws
