#pragma once
// Sends the ad events: catalogue events by value, free-text events by name, and the level debug
// lines. The names are sent exactly as given (spaces, punctuation and appended error texts too).
//
// Safe from any thread. The ad networks call back on threads of their own, and a handler's first
// stage sends its free-text event right there; off the main thread the debug line and the event
// are handed to the main thread together and run at the start of the next frame, in the order the
// calling thread sent them (the analytics service itself is main-thread only).

#include <string_view>

#include "game/analytics/events.h"

namespace ws {

class World;

class LogHelper {
public:
    // The gated line "KV >> " + log, then the event `log` with no parameters. The event is sent
    // whatever the gate says.
    static void LogGAEvent(World& world, std::string_view log);
    // LogGAEvent with the value's catalogue name; values without a name do nothing at all.
    static void LogSender(World& world, Events Log);

    // Gated debug lines only; no event is sent.
    static void MissionOrLevelStartedEventLog(World& world, std::string_view GameMode, int LevelNumber);
    static void MissionOrLevelFailEventLog(World& world, std::string_view GameMode, int LevelNumber);
    static void MissionOrLevelCompletedEventLog(World& world, std::string_view GameMode, int LevelNumber);
};

}  // namespace ws
