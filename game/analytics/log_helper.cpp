/*
 * Writes prefixed log lines for ad and level events. Ad events go from LogSender through EventName
 * to LogGAEvent, which also sends them to the analytics service; the level methods build one line
 * through LevelLine and only log it.
 */
#include "game/analytics/log_helper.h"

#include <string>

#include "game/analytics/logging.h"
#include "game/analytics/main_thread_call.h"
#include "platform/services/analytics/analytics.h"

namespace ws {

namespace {
constexpr std::string_view kPrefix = "KV >> ";

// Joins the parts with no separators, so callers put the underscores in: mode "Sniper" and level 3
// started gives "KV >> LevelStarted_Sniper_Level_3".
void LevelLine(World& world, std::string_view what, std::string_view gameMode, std::string_view level,
               int levelNumber) {
    std::string line(kPrefix);
    line.append(what).append(gameMode).append(level).append(std::to_string(levelNumber));
    Logging::Log(world, line);
}
}  // namespace

void LogHelper::LogGAEvent(World& world, std::string_view log) {
    // Line and event travel together, so they stay in order even when handed over.
    analytics_detail::OnMainThread(world, [&world, name = std::string(log)] {
        // The line is written even when the world has no analytics service; only the event depends
        // on it.
        Logging::Log(world, std::string(kPrefix) + name);
        if (AnalyticsService* service = world.Service<AnalyticsService>()) service->LogEvent(name);
    });
}

void LogHelper::LogSender(World& world, Events Log) {
    // A value without a name, such as a reward row, leaves neither line nor event.
    if (const auto name = EventName(Log)) LogGAEvent(world, *name);
}

void LogHelper::MissionOrLevelStartedEventLog(World& world, std::string_view GameMode, int LevelNumber) {
    LevelLine(world, "LevelStarted_", GameMode, "_Level_", LevelNumber);
}

void LogHelper::MissionOrLevelFailEventLog(World& world, std::string_view GameMode, int LevelNumber) {
    LevelLine(world, "LevelFail_", GameMode, "_Level_Number_", LevelNumber);
}

void LogHelper::MissionOrLevelCompletedEventLog(World& world, std::string_view GameMode, int LevelNumber) {
    LevelLine(world, "LevelComplete_", GameMode, "_Level_", LevelNumber);
}

}  // namespace ws
