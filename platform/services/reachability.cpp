/*
 * Walks the host's interface list and reports a local network at the first live, non-loopback
 * interface with a usable address. HostReachability runs that walk through an injected probe and
 * clock, and Current() repeats it only once the cached answer has aged out.
 */
#include "platform/services/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace ws {

namespace {

bool IsUsableAddress(const sockaddr* address) {
    if (!address) return false;
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        const uint32_t host = ntohl(v4->sin_addr.s_addr);
        return (host >> 16) != 0xA9FE;  // 169.254/16: self-assigned, no network answered
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return false;  // link-layer entries (AF_PACKET) carry no network address
}

}  // namespace

Reachability ReachabilityOf(const ifaddrs* interfaces) {
    constexpr unsigned kLive = IFF_UP | IFF_RUNNING;
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
        // Both flags are required, since an interface can be up without being operational.
        if ((i->ifa_flags & IFF_LOOPBACK) || (i->ifa_flags & kLive) != kLive) continue;
        if (IsUsableAddress(i->ifa_addr)) return Reachability::ViaLocalNetwork;
    }
    return Reachability::NotReachable;
}

Reachability ProbeHostInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Reachability::NotReachable;
    const Reachability result = ReachabilityOf(list);
    freeifaddrs(list);
    return result;
}

HostReachability::HostReachability()
    : HostReachability(ProbeHostInterfaces, [] { return std::chrono::steady_clock::now(); }) {}

HostReachability::HostReachability(Probe probe, Clock clock)
    : probe_(std::move(probe)), clock_(std::move(clock)) {}

Reachability HostReachability::Current() {
    const auto now = clock_();
    // The flag forces the first probe, when probedAt_ holds no real reading. After that, an answer
    // 999 ms old is reused and one 1000 ms old is renewed.
    if (!probed_ || now - probedAt_ >= kCacheFor) {
        cached_ = probe_();
        probedAt_ = now;
        probed_ = true;
    }
    return cached_;
}

}  // namespace ws
