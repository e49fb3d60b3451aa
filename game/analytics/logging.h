#pragma once
// The debug-log gate of the ad and analytics code: a line reaches the engine's debug log only
// while AdsManager::Logs is false (the manager copies its DisableDebugLogs there; true = silent).
//
// Safe from any thread: off the main thread the line is handed to the main thread and written at
// the start of the next frame, in the order the calling thread wrote its lines. The gate is read
// when the line is written, on the main thread.

#include <string_view>

namespace ws {

class World;

class Logging {
public:
    static void Log(World& world, std::string_view message);
};

}  // namespace ws
