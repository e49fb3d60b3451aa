/*
 * Gathers the figures of a soak and prints them. SoakTally sums launches: Add takes in one report,
 * Fail files a failure under one kind, and Print writes the totals. MemoryCurve pairs the dishes
 * played so far with the resident memory read at that moment, and its Print turns the points into
 * a verdict that is also true when there are too few to judge. CommandLine stands apart and shares
 * no state with them.
 */
#include "tests/soak/soak_report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string_view>

namespace ws::soak {

std::string CommandLine(const std::vector<std::string>& args) {
    std::string line = "wokstreet";
    for (const std::string& a : args) {
        // An empty word is not plain either, so it shows up as '' instead of vanishing from the
        // line.
        const bool plain = !a.empty() && a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789-_./:=,+") == std::string::npos;
        line += plain ? " " + a : " '" + a + "'";
    }
    return line;
}

namespace {

// "NAME N, NAME N, ..."
std::string Counts(const std::map<std::string, int>& counts) {
    std::string line;
    for (const auto& [name, count] : counts) line += (line.empty() ? "" : ", ") + name + " " + std::to_string(count);
    return line;
}

}  // namespace

// A dish listed twice in the report counts twice, in the total and under its name. runs is not
// changed here, though Print shows it.
void SoakTally::Add(bool forkedLaunch, const RunReport& report) {
    ++launches;
    if (forkedLaunch) ++forked;
    dishes += static_cast<int>(report.finishedDishes.size());
    for (const std::string& dish : report.finishedDishes) ++byDish[dish];
    player.closeTaps += report.tally.closeTaps;
    player.consentAnswers += report.tally.consentAnswers;
    player.lockPresses += report.tally.lockPresses;
    player.homeTrips += report.tally.homeTrips;
    for (const auto& [scene, count] : report.tally.scenesEntered) player.scenesEntered[scene] += count;
}

// One call raises exactly one counter, the first flag set in this order winning; with no flag set
// it is an error.
void SoakTally::Fail(bool crash, bool hang, bool stuckReport) {
    if (crash) ++crashes;
    else if (hang) ++hangs;
    else if (stuckReport) ++stuck;
    else ++errors;
}

void SoakTally::Print() const {
    std::printf("soak: %d dishes in %d runs, %d launches (%d in this process, %d in forked children)\n", dishes,
                runs, launches, launches - forked, forked);
    std::printf("soak: dishes finished by scene: %s\n", Counts(byDish).c_str());
    std::printf("soak: scenes entered: %s\n", Counts(player.scenesEntered).c_str());
    std::printf("soak: the player pressed %d ad close buttons, answered %d consent forms, asked %d locks for "
                "their videos and went home %d times\n",
                player.closeTaps, player.consentAnswers, player.lockPresses, player.homeTrips);
    std::printf("soak: %d crashes, %d hangs, %d stuck, %d other failures\n", crashes, hangs, stuck, errors);
}

double MemoryCurve::ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // For "VmRSS:   204800 kB", substr drops the six-character label, stod skips the blanks and
    // stops at the unit, and 204800 / 1024 gives 200.0. Without such a line the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void MemoryCurve::Add(int dishesSoFar) { points_.emplace_back(dishesSoFar, ResidentMegabytes()); }

bool MemoryCurve::Print() const {
    if (points_.empty()) return true;
    // About a dozen points of the curve, evenly over the launches, and the last.
    std::string curve;
    const size_t step = std::max<size_t>(1, points_.size() / 12);
    auto add = [&](size_t i) {
        char point[48];
        std::snprintf(point, sizeof point, " %d:%.1f", points_[i].first, points_[i].second);
        curve += point;
    };
    size_t i = 0;
    for (; i < points_.size(); i += step) add(i);
    // i - step is the last index the loop added. With 30 points the step is 2, the loop ends on 28
    // and 29 is added here; with 25 it ends on 24, which is already the last.
    if (i - step != points_.size() - 1) add(points_.size() - 1);
    std::printf("soak: resident memory of this process (dishes:MB) after each of %zu launches in it, sampled:%s\n",
                points_.size(), curve.c_str());
    const int warmUp = points_.back().first / 4;
    double warm = 0, after = 0;
    int afterPoints = 0;
    for (const auto& [dishes, mb] : points_) {
        // The zero test makes the first reading a baseline even when it lies past the warm-up:
        // with points at 10 and 12 dishes warmUp is 3, and neither would count otherwise.
        if (dishes <= warmUp || warm == 0) warm = std::max(warm, mb);
        else {
            after = std::max(after, mb);
            ++afterPoints;
        }
    }
    // A dozen launches say little: the high-water mark still rises in steps then.
    constexpr int kLaunchesToJudge = 20;
    if (afterPoints < kLaunchesToJudge) {
        std::printf("soak: too few launches after warm-up to judge the memory curve\n");
        return true;
    }
    constexpr double kAllowedGrowth = 0.10;  // of the warm-up's highest point
    // A warm-up peak of 200 MB allows up to 220 MB afterwards.
    const bool flat = after <= warm * (1 + kAllowedGrowth);
    std::printf("soak: memory after warm-up (%d dishes): highest %.1f MB against %.1f MB in warm-up: %s\n", warmUp,
                after, warm, flat ? "flat" : "GROWING");
    return flat;
}

}  // namespace ws::soak
