#pragma once
// Ad networks and a consent service that misbehave in every way the simulation knows, drawn from
// a seed: fill anywhere from nothing to everything, loads that take up to five seconds, shows
// and loads that fail, rewards before or after the dismissal, callbacks that lag behind (past
// the scene that asked), long countdowns, viewers who close early, frequency caps, and the
// consent form of the European Economic Area. The result is an ads config file's text, so a run
// that fails can be played again with --ads.

#include <string>

#include "platform/services/ads/ad_simulation.h"

namespace ws::soak {

// `eea`: the player is in the European Economic Area and must answer the consent form first.
std::string ChaosAdsConfig(SimRandom& random, bool eea);

}  // namespace ws::soak
