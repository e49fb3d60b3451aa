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
    std::string scene;              // name or build number; empty: the first scene
    std::optional<double> seconds;  // stop after this much game time
    bool autoplay = false;
    std::optional<int> autoplayDishes;
    uint64_t seed = 1;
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

}  // namespace ws
