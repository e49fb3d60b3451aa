// The reliability suite's runner: the randomized soak and the kill tests, short in CI (ctest) and
// long from scripts/soak.sh.
//
//   soak play [--dishes N] [--seed N] [--window] [--in-process] [--hang-seconds S]
//             [--require-flat-memory] [--work DIR]
//   soak kill --game WOKSTREET [--kills N] [--seed N] [--window] [--work DIR]
//
// Without --seed each soak draws its own and prints it. --window plays in windows on $DISPLAY, or
// on an Xvfb it starts; with neither it says so and exits 77 (skipped). The work folder (a new
// temporary one unless given) keeps what failed and is removed when nothing did.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/soak/soak_kill.h"
#include "tests/soak/soak_play.h"
#include "tests/soak/x_display.h"

namespace {

constexpr int kSkipped = 77;  // ctest's SKIP_RETURN_CODE

int Usage() {
    std::fputs(
        "usage: soak play [--dishes N] [--seed N] [--window] [--in-process] [--hang-seconds S]\n"
        "                 [--require-flat-memory] [--work DIR]\n"
        "       soak kill --game WOKSTREET [--kills N] [--seed N] [--window] [--work DIR]\n",
        stderr);
    return 2;
}

std::filesystem::path MakeWorkDir() {
    std::string dir = (std::filesystem::temp_directory_path() / "ws-soak-XXXXXX").string();
    if (!mkdtemp(dir.data())) return {};
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The soak's own child processes (not for people): one launch, its report to a file.
    if (args.size() >= 2 && args[0] == "launch")
        return ws::soak::PlayLaunch(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    if (args.empty() || (args[0] != "play" && args[0] != "kill")) return Usage();
    const bool play = args[0] == "play";
    ws::soak::PlayOptions p;
    ws::soak::KillOptions k;
    bool window = false;
    std::filesystem::path work;
    std::optional<uint64_t> seed;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--window") window = true;
        else if (a == "--in-process" && play) p.forkHalf = false;
        else if (a == "--require-flat-memory" && play) p.requireFlatMemory = true;
        else if (a == "--dishes" && play && hasValue) p.dishes = std::atoi(args[++i].c_str());
        else if (a == "--hang-seconds" && play && hasValue) p.hangSeconds = std::atof(args[++i].c_str());
        else if (a == "--kills" && !play && hasValue) k.kills = std::atoi(args[++i].c_str());
        else if (a == "--game" && !play && hasValue) k.game = args[++i];
        else if (a == "--seed" && hasValue) seed = std::strtoull(args[++i].c_str(), nullptr, 10);
        else if (a == "--work" && hasValue) work = args[++i];
        else return Usage();
    }
    if (!play && k.game.empty()) return Usage();
    const bool ownWork = work.empty();
    if (ownWork) work = MakeWorkDir();
    if (work.empty()) {
        std::fprintf(stderr, "soak: cannot make a work folder\n");
        return 2;
    }
    std::filesystem::create_directories(work);
    if (!seed) {
        std::random_device entropy;
        seed = (static_cast<uint64_t>(entropy()) << 32 | entropy()) % 1000000000000ull;
    }

    std::optional<ws::soak::XDisplay> display;
    if (window) {
        std::string why;
        display = ws::soak::XDisplay::Open(work, &why);
        if (!display) {
            std::printf("soak: SKIPPED the window form: %s\n", why.c_str());
            if (ownWork) std::filesystem::remove_all(work);
            return kSkipped;
        }
    }
    int code = 0;
    if (play) {
        p.seed = *seed;
        p.workDir = work;
        p.promoFixtures = WS_PROMO_FIXTURES;
        if (display) p.display = display->name();
        code = ws::soak::PlaySoak(p);
    } else {
        k.seed = *seed;
        k.workDir = work;
        if (display) k.display = display->name();
        code = ws::soak::KillSoak(k);
    }
    display.reset();
    if (code == 0 && ownWork) std::filesystem::remove_all(work);
    return code;
}
