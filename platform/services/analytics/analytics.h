#pragma once
// The analytics service the game sends its named events to.
//
// Threads: every call comes from the main thread, except that the answer of CheckDependencies
// runs on a thread of the service's own. That answer may call SetCollectionEnabled and nothing
// else here; whatever else it wants done belongs on the main thread (World::mainThread()), as do
// events sent from an ad network's callback. Implementations assert this in debug builds.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ws {

class World;

// A parameter value: text, a whole number or a real number. Plain ints pick the whole number.
using AnalyticsValue = std::variant<std::string, std::int64_t, double>;

struct AnalyticsParam {
    std::string name;
    AnalyticsValue value;
    bool operator==(const AnalyticsParam&) const = default;
};

using AnalyticsParams = std::vector<AnalyticsParam>;

enum class DependencyStatus {
    Available,         // events are stored
    StoreUnavailable,  // the event store cannot be written this run; events are lost
};

// "Available", "StoreUnavailable": the form the game writes into its log lines.
std::string_view DependencyStatusName(DependencyStatus status);

class AnalyticsService {
public:
    // The standard events and their parameters.
    static constexpr std::string_view kLevelStart = "level_start";
    static constexpr std::string_view kLevelUp = "level_up";
    static constexpr std::string_view kLevelName = "level_name";
    static constexpr std::string_view kLevel = "level";

    virtual ~AnalyticsService() = default;

    // Answers once, on a thread of the service's own, never on the caller's.
    virtual void CheckDependencies(std::function<void(DependencyStatus)> answer) = 0;
    // On by default. While off, events are dropped as if never sent.
    virtual void SetCollectionEnabled(bool enabled) = 0;

    // The name and parameters are kept exactly as sent, whether or not a hosted service would
    // take them.
    virtual void LogEvent(std::string_view name, const AnalyticsParams& params) = 0;
    void LogEvent(std::string_view name) { LogEvent(name, {}); }
    void LevelStart(std::string_view levelName);  // level_start with level_name
    void LevelUp(std::string_view level);         // level_up with level

    // Writes what is buffered. The frame loop calls it at the end of every frame and when the
    // app is paused (see ProvideAnalytics); a service that writes at once ignores it.
    virtual void Flush() {}
};

// Makes `service` the world's analytics service and has the frame loop flush it at the end of
// every frame and when the app is paused.
void ProvideAnalytics(World& world, std::shared_ptr<AnalyticsService> service);

}  // namespace ws
