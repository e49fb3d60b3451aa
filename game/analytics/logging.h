#pragma once
// The debug-log gate of the ad and analytics code: a line reaches the engine's debug log only
// while the switch is off. The switch lives here, where both the ads and the analytics can see
// it; the ad manager names it AdsManager::Logs and sets it from its DisableDebugLogs.
//
// Safe from any thread: off the main thread the line is handed to the main thread and written at
// the start of the next frame, in the order the calling thread wrote its lines. The switch is
// read when the line is written, on the main thread.

#include <string_view>

namespace ws {

class World;

class Logging {
public:
    // True = silent. Off when the process starts.
    static bool Silent;

    static void Log(World& world, std::string_view message);
};

}  // namespace ws
