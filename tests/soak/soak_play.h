#pragma once
// The randomized soak: the automated player plays the whole game again and again, each run from
// a fresh data folder with its own seed, its own misbehaving ad networks (chaos_ads.h), its own
// screen shape and cross-promotion feed, both ways of playing, over one to three launches on the
// same folder so that what a launch stored meets the next. Launches run in this process, so its
// memory shows what runs leave behind, or (mixed) half of them in child processes.
//
// Every launch must end with its dishes played: a crash, a stuck report, an error exit or a
// launch that runs out of time (a hang) is a failure, reported with the command line that plays
// it again. At the end: the figures, and the resident memory of this process by dishes played.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ws::soak {

struct PlayOptions {
    int dishes = 30;
    uint64_t seed = 1;
    bool forkHalf = true;       // half the launches in child processes
    std::string display;        // play in windows on this X display; empty: headless
    double hangSeconds = 600;   // wall-clock time a launch may take before it counts as hung
    bool requireFlatMemory = false;
    std::filesystem::path promoFixtures;
    std::filesystem::path workDir;  // run folders go here; failed ones are kept
};

int PlaySoak(const PlayOptions& options);

// One launch in a child process (`soak launch REPORT GAME-ARGS...`): plays it and writes what its
// player did to `reportFile` for the soak to read; the game's exit code.
int PlayLaunch(const std::filesystem::path& reportFile, const std::vector<std::string>& gameArgs);

}  // namespace ws::soak
