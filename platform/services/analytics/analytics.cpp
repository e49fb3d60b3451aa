#include "platform/services/analytics/analytics.h"

#include "platform/engine/system.h"
#include "platform/engine/world.h"

namespace ws {

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::StoreUnavailable:
            return "StoreUnavailable";
    }
    return "Unknown";
}

void AnalyticsService::LevelStart(std::string_view levelName) {
    LogEvent(kLevelStart, {{std::string(kLevelName), std::string(levelName)}});
}

void AnalyticsService::LevelUp(std::string_view level) {
    LogEvent(kLevelUp, {{std::string(kLevel), std::string(level)}});
}

namespace {

// Flushes after everything of the frame has run, so a frame's events land in one transaction;
// and on pause, since a paused app may be killed without another frame.
class AnalyticsFlush : public System {
public:
    void LateFrame(World& world) override { Flush(world); }
    void OnAppPause(World& world, bool paused) override {
        if (paused) Flush(world);
    }

private:
    static void Flush(World& world) {
        if (auto* analytics = world.Service<AnalyticsService>()) analytics->Flush();
    }
};

}  // namespace

void ProvideAnalytics(World& world, std::shared_ptr<AnalyticsService> service) {
    world.Provide<AnalyticsService>(std::move(service));
    if (!world.FindSystem<AnalyticsFlush>()) world.AddSystem(std::make_unique<AnalyticsFlush>());
}

}  // namespace ws
