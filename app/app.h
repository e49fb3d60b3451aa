#pragma once
// Runs the game for a parsed command line: sets up the world, its services and backend, loads
// the first scene and drives the frame loop. Returns the process exit code.

#include <string>
#include <vector>

#include "app/autoplay/auto_player.h"
#include "app/options.h"

namespace ws {

// What the automated player did in a run, for a caller that runs the game in its own process.
struct RunReport {
    std::vector<std::string> finishedDishes;
    std::string stuckReason;  // empty unless the player got stuck
    AutoPlayer::Tally tally;
};

int RunApp(const Options& options, RunReport* report = nullptr);

}  // namespace ws
