#pragma once
// Puts the simulated ad networks and consent service into a world: they are provided as the
// services the game asks for (PrimaryAdNetwork, SecondAdNetwork, ConsentService) and under their
// own types (for the ad drawing and for tests), with the AdScreen they share, and a system
// advances them on the world's real clock at the start of every frame.
//
// While a full-screen ad is on screen the game is in the background, as on a phone: the world's
// app pause (reason "ad") is set at the start of the frame after the ad opens and cleared at the
// start of the frame after it closes.

#include <memory>

#include "platform/engine/world.h"
#include "platform/services/ads/ad_screen.h"
#include "platform/services/ads/ads_config.h"
#include "platform/services/ads/primary_network_script.h"
#include "platform/services/ads/simulated_primary_network.h"
#include "platform/services/ads/simulated_second_network.h"
#include "platform/services/consent/simulated_consent_service.h"

namespace ws {

struct SimulatedAds {
    std::shared_ptr<AdScreen> screen;
    std::shared_ptr<SimulatedPrimaryNetwork> primary;
    std::shared_ptr<SimulatedSecondNetwork> second;
    std::shared_ptr<SimulatedConsentService> consent;
};

// The device as the world sees it: in the foreground unless the app is paused, online when the
// world's reachability service (if any) says so.
DeviceProbe WorldDeviceProbe(World& world);

SimulatedAds InstallSimulatedAds(World& world, const AdsConfig& config);

}  // namespace ws
