#pragma once
// Small platform services the game reaches through the world: network reachability, opening an
// address with the system, and a seeded random source.

#include <cstdint>
#include <functional>
#include <random>
#include <string_view>

namespace ws {

enum class Reachability { NotReachable, ViaCarrier, ViaLocalNetwork };

class ReachabilityService {
public:
    virtual ~ReachabilityService() = default;
    virtual Reachability Current() = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens an http or https address with the system; anything else is refused (false).
    // `failedLater`, when given, runs on the main thread if the system's opener started but then
    // said it could not open the address (no browser on the machine).
    virtual bool Open(std::string_view url, std::function<void()> failedLater) = 0;
    bool Open(std::string_view url) { return Open(url, nullptr); }
};

// One seeded source for everything random in a run, so a seed reproduces a run.
class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    // An int in [minInclusive, maxExclusive); returns min when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float in [min, max].
    float Range(float min, float max);
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};

}  // namespace ws
