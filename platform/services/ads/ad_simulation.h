#pragma once
// Pieces the simulated networks and the simulated consent service share: a timeline of things
// due at moments of the network clock, a seeded random source, what they need to know of the
// device, and the count of what the game asked a network for. Not for the game.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ws {

// What a simulated service asks of the device; probed on the main thread only.
struct DeviceProbe {
    std::function<bool()> inForeground;  // unset: always
    std::function<bool()> online;        // unset: always
    bool InForeground() const { return !inForeground || inForeground(); }
    bool Online() const { return !online || online(); }
};

// `now + delay`, and for a positive delay always after `now`. On a clock so large that the delay
// is lost in rounding, a timer that re-arms itself would otherwise come due again at the same
// moment, again and again, and the clock would never move on.
double Later(double now, double delay);

// Actions due at moments of a clock; equal moments keep the order they were added in.
class SimTimeline {
public:
    using Action = std::function<void()>;
    uint64_t At(double due, Action action);
    void Cancel(uint64_t id);
    // Takes the earliest action due by `now`; false when there is none.
    bool PopDue(double now, Action& out);
    void Clear();
    bool empty() const { return actions_.empty(); }

private:
    using Key = std::pair<double, uint64_t>;
    std::map<Key, Action> actions_;
    std::unordered_map<uint64_t, double> dueOf_;
    uint64_t next_ = 1;
};

// Everything random in one simulated service comes from here, drawn on the main thread, so one
// seed and one sequence of calls give one run.
class SimRandom {
public:
    explicit SimRandom(uint64_t seed) : engine_(seed) {}
    double Uniform(double min, double max);
    bool Chance(double probability);  // probability <= 0 never, >= 1 always
    int Index(int count);             // [0, count)
    std::string HexId(int digits);

private:
    double Unit();  // [0, 1)
    std::mt19937_64 engine_;
};

// A network whose callbacks lag behind what happened: each reaches the game a drawn delay after
// it was raised, never before one raised earlier, so they keep their order. A load answered after
// the scene that asked for it has gone, a reward reported after the next scene came up.
class CallbackLag {
public:
    CallbackLag(double minSeconds, double maxSeconds) : min_(minSeconds), max_(maxSeconds) {}
    bool none() const { return max_ <= 0; }
    // When a callback raised at `now` is delivered; draws nothing when there is no lag, so the
    // rest of a seeded run stays as it was.
    double Due(double now, SimRandom& random) {
        if (none()) return now;
        last_ = std::max(last_, now + random.Uniform(min_, max_));
        return last_;
    }

private:
    double min_, max_;
    double last_ = 0;
};

// What the game asked a simulated network for, by unit, for the scripted mode's tests: counted
// from any thread, read through the network's script, which derives from Reader.
class CallCounts {
public:
    void CountInitialize();
    void CountLoad(std::string_view unitId);
    void CountShow(std::string_view unitId);

    class Reader {
    public:
        explicit Reader(const CallCounts& counts) : counts_(counts) {}
        int initializeCalls() const;
        int loadCalls(std::string_view unitId) const;
        int showCalls(std::string_view unitId) const;

    private:
        const CallCounts& counts_;
    };

private:
    mutable std::mutex mutex_;
    int initialize_ = 0;
    std::map<std::string, int, std::less<>> loads_;
    std::map<std::string, int, std::less<>> shows_;
};

}  // namespace ws
