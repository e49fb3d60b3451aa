/*
 * Kills the game in child processes at random moments and checks what each kill leaves on disk.
 * KillSoak drives it: it plays and kills, gathers the logged unlocks with ReadUnlocks, opens the
 * stores itself in CheckStores, then starts the game on the same folder and replays the recording.
 * The set of unlocks lives as long as its data folder, so a later kill must still find what
 * earlier ones stored. Problems are collected and the loop goes on; only a game that cannot be
 * started for its kill ends the soak early.
 */
#include "tests/soak/soak_kill.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "game/state/scene_catalogue.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/services/ads/ad_simulation.h"
#include "platform/services/analytics/sqlite_analytics.h"
#include "platform/services/sqlite_settings.h"
#include "tests/soak/chaos_ads.h"
#include "tests/soak/child_process.h"
#include "tests/soak/soak_report.h"

namespace ws::soak {

namespace {

namespace fs = std::filesystem;

constexpr int kKillsPerFolder = 5;

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The keys the game's log says it stored, with the line "unlock: "KEY" is open".
void ReadUnlocks(const fs::path& log, std::set<std::string>& keys) {
    // Both marks must be on the line, so one that the kill cut short adds no key. For the line
    // unlock: "wok" is open, head is 9 characters, at is 0 and end is 12, which leaves the 3
    // characters of wok.
    const std::string head = "unlock: \"", tail = "\" is open";
    for (const std::string& line : Lines(log)) {
        const size_t at = line.find(head);
        const size_t end = at == std::string::npos ? at : line.find(tail, at + head.size());
        if (end != std::string::npos) keys.insert(line.substr(at + head.size(), end - at - head.size()));
    }
}

// Both stores open as the game opens them, without a word of trouble, and hold every unlock.
std::vector<std::string> CheckStores(const fs::path& data, const std::set<std::string>& unlocks) {
    std::vector<std::string> problems;
    Log log;
    // The sink keeps what the stores log while they open; any line above or below Debug level is
    // turned into a problem further down.
    auto said = std::make_shared<CaptureSink>();
    log.AddSink(said);
    {
        // The settings are closed at the end of this block, before the analytics store opens on
        // the same folder.
        std::unique_ptr<Settings> settings = SqliteSettings::Open(data, log);
        for (const std::string& key : unlocks)
            if (!IsUnlocked(*settings, key)) problems.push_back("the unlock \"" + key + "\" stored before the kill is gone");
    }
    {
        Time clock;
        SqliteAnalytics analytics(data, log, clock);
        if (analytics.runId() <= 0) problems.push_back("the analytics store starts no run");
    }
    for (const LogLine& line : said->lines)
        if (line.level != LogLevel::Debug) problems.push_back("opening the stores: " + line.text);
    std::error_code ec;
    // Nothing here removes such a file, so one left by an earlier kill is reported again by later
    // kills in the same folder. With ec, a folder that cannot be opened gives an empty loop
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(data, ec))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            problems.push_back("a store was moved aside: " + entry.path().filename().string());
    return problems;
}

// True only when the first line ends in a newline. If the kill came in the middle of that line,
// getline still succeeds but reaches the end of the file, so eof() tells the two apart.
bool HasHeader(const fs::path& recording) {
    std::ifstream in(recording);
    std::string first;
    return std::getline(in, first) && !in.eof();
}

std::string LastLines(const fs::path& file, size_t count) {
    const std::vector<std::string> lines = Lines(file);
    std::string out;
    // The start is clamped because size_t cannot go below zero: of 12 lines with a count of 5 it
    // begins at index 7, of 3 lines at index 0.
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) out += "\n      " + lines[i];
    return out;
}

}  // namespace

// Returns 0 when every check held, 1 when any failed, and 2 when the game to be killed could not
// be started.
int KillSoak(const KillOptions& options) {
    // The ads, the game seeds and the delays all come from this one generator, so adding or moving
    // a draw changes what a given seed does from there on.
    SimRandom random(options.seed);
    const bool window = !options.display.empty();
    const std::vector<std::string> environment = window ? std::vector<std::string>{"DISPLAY=" + options.display}
                                                        : std::vector<std::string>{};
    std::printf("soak: %d kills %s, seed %llu (--seed %llu kills the same way again), in %s\n", options.kills,
                window ? ("in windows on display " + options.display).c_str() : "headless",
                static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(options.seed),
                options.workDir.c_str());
    // A window takes longer to come up and draws each frame for real.
    const double latest = window ? 6 : 2.5;
    std::vector<std::string> failures;
    std::set<std::string> unlocks;
    fs::path folder;
    int verified = 0, mostUnlocks = 0, replays = 0, beforeRecording = 0;
    double earliest = 1e9, last = 0;
    for (int k = 1; k <= options.kills; ++k) {
        // Kills 1 to 5 share folder-1, 6 to 10 folder-2, and so on. Here k is 1, 6, 11, so k / 5
        // is 0, 1, 2 and the flag for the ads is false, true, false. The unlocks are cleared
        // because a new folder holds none yet.
        if ((k - 1) % kKillsPerFolder == 0) {
            folder = options.workDir / ("folder-" + std::to_string((k - 1) / kKillsPerFolder + 1));
            fs::create_directories(folder / "data");
            std::ofstream(folder / "ads.json") << ChaosAdsConfig(random, (k / kKillsPerFolder) % 2 == 1);
            unlocks.clear();
        }
        const std::string n = std::to_string(k);
        const fs::path data = folder / "data", ads = folder / "ads.json", recording = folder / ("kill-" + n + ".jsonl");
        std::vector<std::string> args = {"--fast", "--autoplay-random", "--seed",
                                         std::to_string(static_cast<uint64_t>(random.Uniform(0, 1e15))),
                                         "--data-dir", data.string(), "--ads", ads.string(),
                                         "--record", recording.string(), "--log", (folder / ("kill-" + n + ".log")).string()};
        if (window) args.insert(args.end(), {"--window", "640x360"});
        else args.push_back("--headless");
        if (k % 2 == 0) args.push_back("--autoplay-hints");
        // A quarter of the kills while the game starts and makes its stores, the rest while it plays.
        const double delay = random.Chance(0.25) ? random.Uniform(0, 0.3) : random.Uniform(0.3, latest);
        earliest = std::min(earliest, delay);
        last = std::max(last, delay);
        const fs::path output = folder / ("kill-" + n + ".out");
        std::vector<std::string> problems;
        std::optional<ChildProcess> child = ChildProcess::Start(options.game, args, output, environment);
        if (!child) {
            std::fprintf(stderr, "soak: cannot start %s\n", options.game.c_str());
            return 2;
        }
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::duration<double>(delay);
        // Short sleeps instead of one long one, so a game that ends early is noticed at once and
        // not taken for a killed one.
        while (child->Running() && std::chrono::steady_clock::now() < killAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!child->Running()) {
            problems.push_back("the game ended by itself before its kill, " + child->Wait(0).Describe() +
                               LastLines(output, 5));
        } else {
            child->Kill();
            // The child has to be gone before its log is read and its stores are opened below.
            child->Wait(10);
        }
        ReadUnlocks(folder / ("kill-" + n + ".log"), unlocks);
        // This comes before the game starts again, so the stores are seen as the kill left them.
        for (std::string& p : CheckStores(data, unlocks)) problems.push_back(std::move(p));
        // A running sum over kills, not a count of different keys: 2 unlocks after one kill and 3
        // after the next in the same folder add 5.
        verified += static_cast<int>(unlocks.size());
        mostUnlocks = std::max(mostUnlocks, static_cast<int>(unlocks.size()));

        // The game starts on the folder and says nothing of its stores.
        const fs::path started = folder / ("start-" + n + ".out");
        std::optional<ChildProcess> start = ChildProcess::Start(
            options.game, {"--headless", "--no-render", "--fast", "--seconds", "3", "--data-dir", data.string(), "--ads", ads.string()},
            started);
        // A child that cannot be started is given exit code 127, so it is reported by the same
        // check as a game that fails.
        const ExitStatus startStatus = start ? start->Wait(120) : ExitStatus{ExitStatus::Kind::Exited, 127};
        if (!startStatus.Ok()) problems.push_back("the game did not start after the kill: " + startStatus.Describe() + LastLines(started, 5));
        for (const std::string& line : Lines(started))
            if (line.find("settings: ") != std::string::npos || line.find("analytics: ") != std::string::npos)
                problems.push_back("the game, started after the kill, said: " + line);

        // The recording the kill cut off replays to its end.
        if (!HasHeader(recording)) {
            ++beforeRecording;
        } else {
            // The replay has a data folder of its own, so it leaves alone the stores that the next
            // kill in this folder builds on.
            const fs::path scratch = folder / ("replay-" + n);
            const fs::path replayed = folder / ("replay-" + n + ".out");
            std::optional<ChildProcess> replay = ChildProcess::Start(
                options.game, {"--replay", recording.string(), "--no-render", "--data-dir", scratch.string(), "--ads", ads.string()},
                replayed);
            const ExitStatus replayStatus = replay ? replay->Wait(300) : ExitStatus{ExitStatus::Kind::Exited, 127};
            if (!replayStatus.Ok())
                problems.push_back("the replay of the cut-off recording did not end well: " + replayStatus.Describe() +
                                   LastLines(replayed, 5));
            else
                ++replays;
            fs::remove_all(scratch);
        }

        std::printf("soak: kill %d after %.2f s: %s\n", k, delay, problems.empty() ? "fine" : "FAILED");
        std::fflush(stdout);
        for (const std::string& p : problems) {
            // The command line is that of the game that was killed, even when the problem came
            // from the later start or the replay.
            failures.push_back("kill " + n + " (" + CommandLine(args) + "): " + p);
            std::printf("soak:   %s\n", p.c_str());
        }
    }
    std::printf("soak: %d kills, %.2f to %.2f s into the game; %zu failures; %d unlocks checked after kills "
                "(up to %d in one folder); %d cut-off recordings replayed to their end, %d kills came before "
                "the recording began\n",
                options.kills, earliest, last, failures.size(), verified, mostUnlocks, replays, beforeRecording);
    for (const std::string& f : failures) std::printf("soak: FAILED: %s\n", f.c_str());
    return failures.empty() ? 0 : 1;
}

}  // namespace ws::soak
