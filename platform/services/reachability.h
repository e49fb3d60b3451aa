#pragma once
// Network reachability from the host's interfaces. A desktop has no carrier data, so the answer
// is NotReachable or ViaLocalNetwork.

#include <chrono>
#include <functional>

#include "platform/engine/services.h"

struct ifaddrs;

namespace ws {

// Reachable when some interface other than loopback is up and running with an IPv4 or IPv6
// address that is not link-local (a link-local address alone means no network gave us one).
Reachability ReachabilityOf(const ifaddrs* interfaces);
// One walk over the host's interfaces (getifaddrs); NotReachable when they cannot be listed.
Reachability ProbeHostInterfaces();

// Asks the host at most once a second of real time, so the game may ask every frame.
class HostReachability : public ReachabilityService {
public:
    using Probe = std::function<Reachability()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kCacheFor{1000};

    HostReachability();
    // For tests: a scripted probe and clock.
    HostReachability(Probe probe, Clock clock);

    Reachability Current() override;

private:
    Probe probe_;
    Clock clock_;
    Reachability cached_ = Reachability::NotReachable;
    std::chrono::steady_clock::time_point probedAt_{};
    bool probed_ = false;
};

// The --offline answer.
class OfflineReachability : public ReachabilityService {
public:
    Reachability Current() override { return Reachability::NotReachable; }
};

}  // namespace ws
