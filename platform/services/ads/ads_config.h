#pragma once
// How the simulated ad networks and the simulated consent service behave: the file given with
// --ads (assets/ads/default.json when none is). Every key is optional; a key left out keeps the
// default below, and an unknown key is an error, so a typo never silently does nothing.
//
//   { "seed": 7, "currency": "USD", "precision": "Precise", "scripted": false,
//     "primary": { "initDelay": 0.8, "adapters": ["SimAdapter"], "callbackDelay": [0, 3],
//                  "formats": { "interstitial": { "fillRate": 0.9, "loadLatency": [0.5, 2.0],
//                                                 "showFailureRate": 0.02, "countdown": 5,
//                                                 "frequencyCap": { "impressions": 4, "perSeconds": 600 } },
//                               "rewarded": { "watchToEnd": true, "rewardTiming": "afterDismiss",
//                                             "reward": { "type": "coins", "amount": 10 } },
//                               "banner": { "refreshSeconds": 45, "ecpm": [0.2, 0.6] } } },
//     "second": { "initDelay": 1.0, "units": { "video_unit": "rewarded" }, "formats": { ... } },
//     "consent": { "geography": "EEA", "testDevice": false, "updateLatency": 0.3 } }
//
// Times are seconds of real time. The second network's formats are "interstitial" and
// "rewarded"; a unit not listed under "units" is rewarded when its name contains "reward" (in any
// case), else an interstitial.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ads/ad_types.h"
#include "platform/services/consent/simulated_consent_service.h"

namespace ws {

struct ValueRange {
    double min = 0, max = 0;
};

// When the reward arrives, relative to the dismissal: real networks do not fix the order.
enum class RewardTiming { BeforeDismiss, AfterDismiss, Either };

struct AdFormatConfig {
    double fillRate = 1;           // share of loads that get an ad
    double internalErrorRate = 0;  // share of loads that fail inside the network
    ValueRange loadLatency{0.5, 1.5};
    double showFailureRate = 0;  // share of shows that fail inside the network
    double countdown = 5;        // seconds a full-screen ad stays up unless closed
    bool watchToEnd = true;      // false: the simulated viewer closes it early
    RewardTiming rewardTiming = RewardTiming::BeforeDismiss;
    Reward reward{"coins", 1};
    ValueRange ecpm{2, 2};      // currency units per thousand impressions
    double clickRate = 0;       // share of shown ads the viewer taps once
    double refreshSeconds = 0;  // banners: a new ad this often while visible; 0 never
    int capImpressions = 0;     // frequency cap: at most this many impressions...
    double capSeconds = 0;      // ...in any window this long; 0 for either: no cap
    bool capped() const { return capImpressions > 0 && capSeconds > 0; }
};

struct AdNetworkConfig {
    double initDelay = 0.5;
    ValueRange callbackDelay{0, 0};     // every callback reaches the game this much later, in order
    std::vector<std::string> adapters;  // mediation adapters tried, in order
    std::map<AdFormat, AdFormatConfig> formats;
    // The format's settings; the built-in defaults for a format the config leaves out.
    const AdFormatConfig& Format(AdFormat format) const;
};

struct AdsConfig {
    uint64_t seed = 1;
    bool scripted = false;  // nothing happens unless a test fires it
    std::string currency = "USD";
    AdValue::Precision precision = AdValue::Precision::Precise;
    AdNetworkConfig primary;
    AdNetworkConfig second;
    std::map<std::string, AdFormat> secondUnits;
    ConsentSimulationConfig consent;

    AdFormat SecondNetworkFormatOf(std::string_view unitId) const;
    // Built-in settings for tests: everything fills, nothing fails.
    static AdsConfig Defaults();
};

// Reads a config; on bad content returns none, with `error` naming the place and the problem
// ("ads.json at /primary/formats/banner/fillRate: expected a number from 0 to 1, got 2").
std::optional<AdsConfig> ParseAdsConfig(std::string_view json, const std::string& label, std::string* error);
std::optional<AdsConfig> LoadAdsConfig(const std::filesystem::path& file, std::string* error);

}  // namespace ws
