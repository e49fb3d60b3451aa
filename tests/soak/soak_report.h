#pragma once
// What a soak prints: the command line of a launch, the figures of the whole soak, and the
// resident memory of the soak's own process as the dishes go by.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"

namespace ws::soak {

// "wokstreet ARGS...", quoted where a word needs it, to paste into a shell.
std::string CommandLine(const std::vector<std::string>& args);

struct SoakTally {
    int runs = 0, launches = 0, forked = 0, dishes = 0;
    std::map<std::string, int> byDish;  // finished dishes by scene name
    AutoPlayer::Tally player;
    int crashes = 0, hangs = 0, stuck = 0, errors = 0;

    void Add(bool forkedLaunch, const RunReport& report);
    void Fail(bool crash, bool hang, bool stuckReport);
    void Print() const;
};

// Resident memory of this process after each launch that ran in it.
class MemoryCurve {
public:
    void Add(int dishesSoFar);
    // Prints the curve and whether it stayed flat after warm-up (the first quarter of the
    // dishes): no more than kAllowedGrowth above the highest point of the warm-up. Returns that.
    bool Print() const;
    static double ResidentMegabytes();

private:
    std::vector<std::pair<int, double>> points_;  // dishes played, megabytes
};

}  // namespace ws::soak
