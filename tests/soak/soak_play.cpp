/*
 * Plays the game in random runs until enough dishes are done, and judges how each launch ended.
 * PlaySoak draws a run's settings and hands each launch to InProcess or InChildProcess; both end
 * in Judge, which turns the exit code and the player's report into a verdict. A child is this same
 * program entering through PlayLaunch, and its report comes back through a file that SaveReport
 * writes and LoadReport reads. A failed launch ends its run and keeps the run's folder, while the
 * soak goes on with the next run.
 */
#include "tests/soak/soak_play.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "platform/services/ads/ad_simulation.h"
#include "tests/soak/chaos_ads.h"
#include "tests/soak/child_process.h"
#include "tests/soak/promo_feeds.h"
#include "tests/soak/soak_report.h"

namespace ws::soak {

namespace {

constexpr const char* kShapes[] = {"1280x720", "720x1280", "1024x768", "2520x1080", "1920x1080", "800x600"};
// Game seconds a launch may take for each dish it plays, and for the way to the first one, before
// it counts as hung: long ads and lagging networks stretch a dish, never this far.
constexpr double kSecondsPerDish = 600, kSecondsToStart = 600;

struct Launch {
    std::vector<std::string> args;  // the game's command line
    int dishes = 0;
    bool forked = false;
    std::filesystem::path output;  // what the game printed
};

// Judge gives the first four. Crash comes only from a child process, since a crash inside this
// process ends the soak itself.
enum class Verdict { Played, Stuck, Error, Hang, Crash };

// The report is empty when a child crashed or did not end in time, so such a launch adds no
// finished dishes.
struct Outcome {
    Verdict verdict = Verdict::Played;
    std::string detail;
    RunReport report;
};

// The order matters: a stuck player is told apart first, or its exit code 3 would count as a plain
// error. Code 0 is not enough to pass: with 2 of 4 dishes finished the game has used up its
// --seconds, and that is a hang.
Outcome Judge(int code, const RunReport& report, int dishes) {
    if (code == 3 || !report.stuckReason.empty()) return {Verdict::Stuck, report.stuckReason, report};
    if (code != 0) return {Verdict::Error, "exit code " + std::to_string(code), report};
    if (static_cast<int>(report.finishedDishes.size()) < dishes)
        return {Verdict::Hang,
                "ran out of time after " + std::to_string(report.finishedDishes.size()) + " of " +
                    std::to_string(dishes) + " dishes",
                report};
    return {Verdict::Played, "", report};
}

// The launch's output goes to its file while it runs, as it would to a terminal.
class OutputTo {
public:
    explicit OutputTo(const std::filesystem::path& file) {
        // Text still in the stdio buffers belongs to the old output, so it is flushed before the
        // descriptors change. The destructor flushes for the same reason, so the launch's last
        // words reach its own file.
        std::fflush(nullptr);
        saved_[0] = dup(STDOUT_FILENO);
        saved_[1] = dup(STDERR_FILENO);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~OutputTo() {
        std::fflush(nullptr);
        dup2(saved_[0], STDOUT_FILENO);
        dup2(saved_[1], STDERR_FILENO);
        close(saved_[0]);
        close(saved_[1]);
    }

private:
    int saved_[2];
};

// A launch in this process that never returns is reported from the alarm: nothing else can.
char gHangLine[2048];
size_t gHangLineSize = 0;
// A signal handler may call only a few functions, write and _exit among them, so InProcess
// prepares the text beforehand. This ends the whole soak with code 4, or 5 if the write fails.
// While a launch runs, stderr is its output file, so the line lands there.
void OnAlarm(int) {
    if (write(STDERR_FILENO, gHangLine, gHangLineSize) < 0) _exit(5);
    _exit(4);
}

int RunOnce(const Launch& launch, RunReport* report) {
    const ParseResult parsed = ParseOptions(launch.args);
    if (!parsed.error.empty()) {
        // The report stays empty here, and Judge makes an error of the code 2.
        std::fprintf(stderr, "soak: bad command line: %s\n", parsed.error.c_str());
        return 2;
    }
    return RunApp(parsed.options, report);
}

Outcome InProcess(const Launch& launch, double hangSeconds) {
    gHangLineSize = static_cast<size_t>(std::snprintf(gHangLine, sizeof gHangLine,
                                                       "soak: HANG: this launch did not return within %.0f s: %s\n",
                                                       hangSeconds, CommandLine(launch.args).c_str()));
    // snprintf returns the length the full text would have had. A line of 3000 characters is cut
    // to 2047, so the handler never writes past the buffer.
    gHangLineSize = std::min(gHangLineSize, sizeof gHangLine - 1);
    signal(SIGALRM, OnAlarm);
    // The text and the handler must be in place before the alarm is set. Rounding up keeps a limit
    // such as 0.5 s at 1, since alarm(0) would set no alarm at all.
    alarm(static_cast<unsigned>(std::ceil(hangSeconds)));
    RunReport report;
    int code = 0;
    {
        OutputTo output(launch.output);
        code = RunOnce(launch, &report);
    }
    // Cancels the alarm, which would otherwise go off during later work.
    alarm(0);
    return Judge(code, report, launch.dishes);
}

// A launch in a child process writes what its player did to a file for this process to read.
void SaveReport(const RunReport& r, const std::filesystem::path& file) {
    std::ofstream out(file);
    // The number of dishes comes first because it alone tells LoadReport where the dish names end
    // and the scene counts begin. The stuck reason has a line of its own even when empty. Each
    // name and the reason must fit on one line.
    out << r.finishedDishes.size() << ' ' << r.tally.closeTaps << ' ' << r.tally.consentAnswers << ' '
        << r.tally.lockPresses << ' ' << r.tally.homeTrips << '\n'
        << r.stuckReason << '\n';
    for (const std::string& dish : r.finishedDishes) out << dish << '\n';
    for (const auto& [scene, count] : r.tally.scenesEntered) out << count << ' ' << scene << '\n';
}

// Reads what SaveReport wrote, in the same order, so the two have to change together. A file that
// cannot be opened gives an empty report.
RunReport LoadReport(const std::filesystem::path& file) {
    RunReport r;
    std::ifstream in(file);
    size_t dishes = 0;
    in >> dishes >> r.tally.closeTaps >> r.tally.consentAnswers >> r.tally.lockPresses >> r.tally.homeTrips;
    // Skips the newline after the numbers; otherwise getline would take the empty rest of that
    // line as the stuck reason.
    in.ignore(1);
    std::getline(in, r.stuckReason);
    // The size is tested before getline, so the first scene line is not swallowed as a dish.
    for (std::string dish; r.finishedDishes.size() < dishes && std::getline(in, dish);) r.finishedDishes.push_back(dish);
    for (int count = 0; in >> count;) {
        // Skips the one space after the count; getline then takes the whole rest, so a scene name
        // may contain spaces.
        in.ignore(1);
        std::string scene;
        std::getline(in, scene);
        r.tally.scenesEntered[scene] += count;
    }
    return r;
}

// A launch in a child process of its own: this program started again (never a bare fork of it,
// whose other threads, the promo servers among them, may hold locks the child would wait on for
// ever) to play the launch and write down what its player did.
Outcome InChildProcess(const Launch& launch, double hangSeconds) {
    const std::filesystem::path reportFile = launch.output.string() + ".report";
    // The word launch makes main call PlayLaunch, with the report file first and the game's own
    // arguments after it.
    std::vector<std::string> args = {"launch", reportFile.string()};
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    std::optional<ChildProcess> child = ChildProcess::Start("/proc/self/exe", args, launch.output);
    if (!child) return {Verdict::Error, "cannot start a child process", {}};
    const ExitStatus status = child->Wait(hangSeconds);
    // In this case and the next no report is read, because PlayLaunch writes it only after the
    // game has returned.
    if (status.kind == ExitStatus::Kind::TimedOut)
        return {Verdict::Hang, "did not end within " + std::to_string(static_cast<int>(hangSeconds)) + " s", {}};
    if (status.kind == ExitStatus::Kind::Signalled) return {Verdict::Crash, status.Describe(), {}};
    return Judge(status.code, LoadReport(reportFile), launch.dishes);
}

const char* VerdictName(Verdict v) {
    switch (v) {
        case Verdict::Played:
            return "played";
        case Verdict::Stuck:
            return "STUCK";
        case Verdict::Error:
            return "ERROR";
        case Verdict::Hang:
            return "HANG";
        case Verdict::Crash:
            return "CRASH";
    }
    return "?";
}

}  // namespace

// Saves the report whatever the exit code, so the parent also learns why a player got stuck. The
// dish goal is left at 0 here, as the parent does the judging.
int PlayLaunch(const std::filesystem::path& reportFile, const std::vector<std::string>& gameArgs) {
    Launch launch;
    launch.args = gameArgs;
    RunReport report;
    const int code = RunOnce(launch, &report);
    SaveReport(report, reportFile);
    return code;
}

int PlaySoak(const PlayOptions& options) {
    SimRandom random(options.seed);
    // Set before WriteList can start the server's thread, because changing the environment is not
    // safe while another thread reads it.
    if (!options.display.empty()) setenv("DISPLAY", options.display.c_str(), 1);
    PromoFeeds promo(options.promoFixtures);
    SoakTally tally;
    MemoryCurve memory;
    std::vector<std::string> failures;
    int run = 0;
    std::printf("soak: %d dishes, seed %llu (--seed %llu plays this soak again), runs in %s\n", options.dishes,
                static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(options.seed),
                options.workDir.c_str());
    while (tally.dishes < options.dishes) {
        ++run;
        char name[32];
        std::snprintf(name, sizeof name, "run-%04d", run);
        const std::filesystem::path dir = options.workDir / name;
        std::filesystem::create_directories(dir / "data");
        // The flag is true for runs 2 and 3 and false for 4 and 5, while hints go to even runs, so
        // any four runs in a row cover all four pairings.
        std::ofstream(dir / "ads.json") << ChaosAdsConfig(random, /*eea=*/(run / 2) % 2 == 1);
        // Each feed in turn, so that even a short soak fetches from every kind of server.
        const std::filesystem::path promoList =
            promo.WriteList(static_cast<PromoFeeds::Kind>(run % PromoFeeds::kKinds), dir);
        const bool hints = run % 2 == 0;
        const std::string shape = kShapes[random.Index(static_cast<int>(std::size(kShapes)))];
        const int launches = 1 + random.Index(3);
        bool failed = false;
        // A run stops at its first failure, so its folder stays as the failing launch left it. The
        // goal may be passed: a launch begun at 29 of 30 dishes still plays all of its own.
        for (int l = 1; l <= launches && !failed && tally.dishes < options.dishes; ++l) {
            Launch launch;
            launch.dishes = 1 + random.Index(6);
            // Chance is drawn only when child processes are allowed. A seed therefore repeats a
            // soak only with the same choice of window and --in-process, as a skipped draw shifts
            // those after it.
            launch.forked = options.forkHalf && options.display.empty() && random.Chance(0.5);
            launch.output = dir / ("launch-" + std::to_string(l) + ".log");
            const uint64_t seed = static_cast<uint64_t>(random.Uniform(0, 1e15));
            // The --seconds limit is in game time and grows with the dishes, 600 + 3 * 600 = 2400
            // for three, while hangSeconds is real time.
            launch.args = {"--fast", "--autoplay-random",
                           "--autoplay-dishes", std::to_string(launch.dishes), "--seed", std::to_string(seed),
                           "--data-dir", (dir / "data").string(), "--ads", (dir / "ads.json").string(),
                           "--window", shape, "--seconds",
                           std::to_string(static_cast<int>(kSecondsToStart + kSecondsPerDish * launch.dishes))};
            if (options.display.empty()) launch.args.push_back("--headless");
            if (hints) launch.args.push_back("--autoplay-hints");
            // The shipped list has an empty path, and the game is then started without --promo.
            if (!promoList.empty()) launch.args.insert(launch.args.end(), {"--promo", promoList.string()});
            if (random.Chance(0.1)) launch.args.push_back("--offline");
            std::printf("soak: %s launch %d%s: %s\n", name, l, launch.forked ? " (forked)" : "",
                        CommandLine(launch.args).c_str());
            // Flushed before the launch, so the command line is already out if a launch in this
            // process takes the soak down with it.
            std::fflush(stdout);
            const Outcome outcome = launch.forked ? InChildProcess(launch, options.hangSeconds)
                                                  : InProcess(launch, options.hangSeconds);
            tally.Add(launch.forked, outcome.report);
            // Only launches in this process are measured, since a child's memory goes away with
            // the child.
            if (!launch.forked) memory.Add(tally.dishes);
            if (outcome.verdict != Verdict::Played) {
                failed = true;
                const std::string line = std::string(VerdictName(outcome.verdict)) + " in " + name + " launch " +
                                         std::to_string(l) + ": " + outcome.detail + "\n    " +
                                         CommandLine(launch.args) + "\n    output: " + launch.output.string();
                failures.push_back(line);
                std::printf("soak: %s\n", line.c_str());
                // A Verdict::Error passes false for all three kinds.
                tally.Fail(outcome.verdict == Verdict::Crash, outcome.verdict == Verdict::Hang,
                           outcome.verdict == Verdict::Stuck);
            }
        }
        ++tally.runs;
        if (!failed) std::filesystem::remove_all(dir);
    }
    tally.Print();
    const bool flat = memory.Print();
    for (const std::string& f : failures) std::printf("soak: FAILED: %s\n", f.c_str());
    if (!failures.empty()) return 1;
    // The curve is printed in any case, but memory that is not flat fails the soak only when asked
    // for.
    return options.requireFlatMemory && !flat ? 1 : 0;
}

}  // namespace ws::soak
