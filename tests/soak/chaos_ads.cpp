/*
 * Draws a random ads configuration from one SimRandom and returns it as JSON text. ChaosAdsConfig
 * builds two networks, each from Network's timings plus a set of formats filled in by Format, then
 * adds the consent settings and a seed. The helpers share the generator, so the order of the draws
 * is part of the result: adding, removing or moving one changes what the same seed gives from
 * there on.
 */
#include "tests/soak/chaos_ads.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace ws::soak {

namespace {

using Json = nlohmann::json;

constexpr double kMaxLatency = 5;

// Nothing, everything, or anything between.
double Share(SimRandom& random) {
    // A pick of 0.1 gives 0 and 0.3 gives 1; from 0.45 up a second draw decides, so the number of
    // draws varies too.
    const double pick = random.Uniform(0, 1);
    return pick < 0.2 ? 0 : pick < 0.45 ? 1 : random.Uniform(0, 1);
}

Json Latency(SimRandom& random) {
    // The upper bound is drawn from `low` upwards, so the pair is never reversed: a low of 3 gives
    // a high between 3 and 5.
    const double low = random.Uniform(0, kMaxLatency);
    return Json::array({low, random.Uniform(low, kMaxLatency)});
}

// A rate of failure that is mostly zero, and now and then high.
double Failures(SimRandom& random, double chance, double most) {
    // `chance` is how often the rate may be above zero, `most` its ceiling: with 0.2 and 0.3,
    // about four in five rates are 0.
    return random.Chance(chance) ? random.Uniform(0, most) : 0;
}

Json Format(SimRandom& random, bool fullScreen, bool rewarded) {
    Json f = {{"fillRate", Share(random)},
              {"loadLatency", Latency(random)},
              {"internalErrorRate", Failures(random, 0.2, 0.3)},
              {"clickRate", Failures(random, 0.2, 0.5)}};
    if (fullScreen) {
        f["showFailureRate"] = Failures(random, 0.3, 0.6);
        // Long ones the player closes (or, rewarded, sits out for the reward).
        f["countdown"] = random.Chance(0.25) ? random.Uniform(20, 90) : random.Uniform(1, 8);
    } else if (random.Chance(0.5)) {
        // The other half of these formats carry no refresh key at all.
        f["refreshSeconds"] = random.Uniform(1, 30);
    }
    if (rewarded) {
        f["watchToEnd"] = !random.Chance(0.15);
        static constexpr const char* kTimings[] = {"beforeDismiss", "afterDismiss", "either"};
        f["rewardTiming"] = kTimings[random.Index(3)];
    }
    // Index(3) is 0 to 2, as for kTimings above, so the cap is 1 to 3 impressions.
    if (random.Chance(0.15))
        f["frequencyCap"] = {{"impressions", 1 + random.Index(3)}, {"perSeconds", random.Uniform(10, 300)}};
    return f;
}

Json Network(SimRandom& random) {
    Json n = {{"initDelay", random.Uniform(0, kMaxLatency)}};
    if (random.Chance(0.35)) n["callbackDelay"] = Json::array({0, random.Uniform(0.5, kMaxLatency)});
    return n;
}

}  // namespace

std::string ChaosAdsConfig(SimRandom& random, bool eea) {
    Json primary = Network(random);
    primary["formats"] = {{"banner", Format(random, false, false)},
                          {"mediumRectangle", Format(random, false, false)},
                          {"interstitial", Format(random, true, false)},
                          {"rewarded", Format(random, true, true)},
                          {"rewardedInterstitial", Format(random, true, true)},
                          {"appOpen", Format(random, true, false)}};
    Json second = Network(random);
    second["formats"] = {{"interstitial", Format(random, true, false)}, {"rewarded", Format(random, true, true)}};
    const Json consent = {{"geography", eea ? "EEA" : "NotEEA"},
                          {"testDevice", random.Chance(0.5)},
                          {"formAvailableOutsideEea", random.Chance(0.2)},
                          {"updateLatency", random.Uniform(0, 3)},
                          {"formLoadLatency", random.Uniform(0, 3)}};
    // Below 1e12 a double still holds every whole number exactly, so the cast only drops the
    // fraction.
    const Json config = {{"seed", static_cast<uint64_t>(random.Uniform(0, 1e12))},
                         {"primary", primary},
                         {"second", second},
                         {"consent", consent}};
    return config.dump(2);
}

}  // namespace ws::soak
