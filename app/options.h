#pragma once
// The command line of the wokstreet executable.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ws {

struct Options {
    bool headless = false;
    bool noRender = false;
    bool fast = false;
    std::optional<std::pair<int, int>> windowSize;  // width, height; else 1280 x 720
    std::string scene;              // name or build number; empty: the first scene
    std::optional<double> seconds;  // stop after this much game time
    bool autoplay = false;
    bool autoplayHints = false;  // the automated player acts only on what the hint hand shows
    bool autoplayRandom = false;  // ...and picks dishes, locks, answers and ways home at random
    std::optional<int> autoplayDishes;
    std::optional<uint64_t> seed;   // none: a fresh one from the system each launch
    std::string dataDir;            // empty: the user's data folder
    std::string assetsDir;          // empty: the assets this build was made from
    bool offline = false;
    std::string adsConfig;
    std::string promoFile;
    std::string screenshot;
    std::vector<std::pair<double, std::string>> screenshotsAt;
    std::string recordFile;
    std::string replayFile;
    bool analyticsDump = false;
    std::string logFile;
    std::string frameLog;           // windowed: a line per presented frame
    bool validate = false;
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
const char* Usage();
// The seed a run uses: --seed when given, else one drawn from the system's entropy, so that each
// launch is a new game (a recording keeps the seed it ran with).
uint64_t RunSeed(const Options& options);

}  // namespace ws
