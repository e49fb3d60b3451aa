#pragma once
// Runs the game for a parsed command line: sets up the world, its services and backend, loads
// the first scene and drives the frame loop. Returns the process exit code.

#include "app/options.h"

namespace ws {

int RunApp(const Options& options);

}  // namespace ws
