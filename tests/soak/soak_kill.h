#pragma once
// Kill tests: the game plays in a child process (in a window, or headless) and is killed with
// SIGKILL at a random moment: while it starts and creates its stores, while it plays, while it
// writes. After each kill both stores in its data folder must open cleanly (no damage, nothing
// moved aside), every unlock the game said it had stored must still be there, the game must start
// on the folder, and the replay of the recording cut off by the kill must end. A data folder
// serves several kills in a row, so unlocks pile up across them.

#include <cstdint>
#include <filesystem>
#include <string>

namespace ws::soak {

struct KillOptions {
    int kills = 20;
    uint64_t seed = 1;
    std::filesystem::path game;  // the wokstreet executable
    std::string display;         // play in a window on this X display; empty: headless
    std::filesystem::path workDir;
};

int KillSoak(const KillOptions& options);

}  // namespace ws::soak
