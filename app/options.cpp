/*
 * Reads the command line from left to right into an Options, using two tables: words that stand
 * alone, and words that take one value, each with a small function that stores its setting. An
 * option with two values is handled in the loop itself. The first mistake ends the parse with a
 * message in `error`, and settings read before it stay in the result. A repeated option overwrites
 * its earlier value, except --screenshot-at, which adds to a list.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <random>

namespace ws {

const char* Usage() {
    return "usage: wokstreet [--headless] [--no-render] [--fast] [--window WxH] [--scene NAME|NUMBER]\n"
           "                 [--seconds S] [--autoplay] [--autoplay-hints] [--autoplay-random] [--autoplay-dishes N]\n"
           "                 [--seed N] [--data-dir DIR]\n"
           "                 [--offline] [--ads CONFIG.json] [--promo FILE] [--screenshot FILE]\n"
           "                 [--screenshot-at SECONDS FILE]... [--record FILE] [--replay FILE]\n"
           "                 [--analytics-dump] [--log FILE] [--frame-log FILE] [--assets DIR] [--validate]\n"
           "                 [--help]\n"
           "\n"
           "  --headless          no window (offscreen rendering, or none with --no-render)\n"
           "  --no-render         skip drawing entirely\n"
           "  --fast              run on the simulated clock, never waiting for real time\n"
           "  --window WxH        the window's size (or the headless picture's), 1280x720 unless given\n"
           "  --scene S           start in scene S (name or build number) instead of the splash\n"
           "  --seconds S         quit S seconds into the run\n"
           "  --autoplay          let the automated player play; --autoplay-dishes N stops after N dishes\n"
           "  --autoplay-hints    the same, acting only where the hint hand (or the shopping list) shows\n"
           "  --autoplay-random   the same, picking dishes, locks, consent answers and the way on at random\n"
           "                      (from the run's seed)\n"
           "  --seed N            seed of everything random in the run (else a new one each launch)\n"
           "  --data-dir DIR      where stored settings, analytics and caches live\n"
           "  --offline           behave as if no network were reachable\n"
           "  --screenshot FILE   write the last frame as PNG\n"
           "  --screenshot-at S FILE  write the frame S seconds into the run as PNG (repeatable)\n"
           "  --record FILE / --replay FILE   record or replay every input of the run\n"
           "  --analytics-dump    print the stored analytics events as JSON lines and exit\n"
           "  --log FILE          also write the debug log to FILE\n"
           "  --frame-log FILE    in a window, write a line per presented frame (times, CPU, textures)\n"
           "  --validate          check every scene, prefab, animation clip and sprite and exit\n";
}

namespace {

// The whole string must be a number: "1.5s" fails because parsing stops before the "s". from_chars
// also accepts "inf" and "nan", so isfinite turns those away.
bool ParseDouble(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// Like ParseDouble, this allows nothing after the number. A value too large for Int fails through
// `ec`, and with an unsigned Int a leading minus fails too, so "-1" is no seed.
template <class Int>
bool ParseInt(const std::string& s, Int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    using Flag = std::function<void()>;
    using Value = std::function<bool(const std::string&)>;
    // The functions hold `o` by reference and write straight into the result, so neither table may
    // outlive this call. The two autoplay variants also switch on plain autoplay, so neither needs
    // --autoplay beside it.
    const std::map<std::string, Flag> flags = {
        {"--headless", [&] { o.headless = true; }},
        {"--no-render", [&] { o.noRender = true; }},
        {"--fast", [&] { o.fast = true; }},
        {"--autoplay", [&] { o.autoplay = true; }},
        {"--autoplay-hints", [&] { o.autoplay = o.autoplayHints = true; }},
        {"--autoplay-random", [&] { o.autoplay = o.autoplayRandom = true; }},
        {"--offline", [&] { o.offline = true; }},
        {"--analytics-dump", [&] { o.analyticsDump = true; }},
        {"--validate", [&] { o.validate = true; }},
        {"--help", [&] { o.help = true; }},
        {"-h", [&] { o.help = true; }},
    };
    // Makes the handler for a plain text option. The field is written even when the value is
    // empty, but the false returned then ends the parse with an error.
    auto text = [](std::string& field) -> Value {
        return [&field](const std::string& v) { field = v; return !v.empty(); };
    };
    const std::map<std::string, Value> values = {
        {"--scene", text(o.scene)},
        {"--data-dir", text(o.dataDir)},
        {"--assets", text(o.assetsDir)},
        {"--ads", text(o.adsConfig)},
        {"--promo", text(o.promoFile)},
        {"--screenshot", text(o.screenshot)},
        {"--record", text(o.recordFile)},
        {"--replay", text(o.replayFile)},
        {"--log", text(o.logFile)},
        {"--frame-log", text(o.frameLog)},
        {"--seconds", [&](const std::string& v) {
             double d;
             // `d` has no starting value, so the parse must come first in this test; zero is
             // accepted.
             if (!ParseDouble(v, d) || d < 0) return false;
             o.seconds = d;
             return true;
         }},
        {"--seed", [&](const std::string& v) {
             uint64_t seed = 0;
             if (!ParseInt(v, seed)) return false;
             o.seed = seed;
             return true;
         }},
        {"--window", [&](const std::string& v) {
             const size_t x = v.find('x');
             int w = 0, h = 0;
             // "1280x720" splits at index 4 into "1280" and "720". Only the first x splits, so
             // "800x600x2" fails on "600x2". Both sides may run from 64 to 8192, limits included.
             if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h)) return false;
             if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
             o.windowSize = std::make_pair(w, h);
             return true;
         }},
        {"--autoplay-dishes", [&](const std::string& v) {
             int n;
             if (!ParseInt(v, n) || n < 1) return false;
             o.autoplayDishes = n;
             return true;
         }},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (auto f = flags.find(a); f != flags.end()) {
            f->second();
            continue;
        }
        if (a == "--screenshot-at") {
            double at;
            // The count is tested first, so the two reads after it stay inside the list. For three
            // arguments starting with this option, i is 0 and 2 >= 3 is false; i then moves to 2,
            // and the loop's own step takes it past the file name.
            if (i + 2 >= args.size() || !ParseDouble(args[i + 1], at) || at < 0 || args[i + 2].empty()) {
                r.error = "--screenshot-at needs SECONDS (a number, 0 or more) and FILE";
                return r;
            }
            o.screenshotsAt.emplace_back(at, args[i + 2]);
            i += 2;
            continue;
        }
        auto v = values.find(a);
        if (v == values.end()) {
            r.error = "unknown option: " + a;
            return r;
        }
        if (i + 1 >= args.size()) {
            r.error = a + " needs a value";
            return r;
        }
        // The next argument is taken as the value whatever it looks like, so "--scene --fast"
        // names a scene "--fast". Since i has moved on, args[i] in the message below is the value,
        // while `a` still refers to the option.
        if (!v->second(args[++i])) {
            r.error = "bad value for " + a + ": \"" + args[i] + "\"";
            return r;
        }
    }
    return r;
}

uint64_t RunSeed(const Options& options) {
    // This tests whether a seed was given, not its value, so --seed 0 is honoured.
    if (options.seed) return *options.seed;
    std::random_device entropy;
    // One draw fills the upper 32 bits and another the lower. The cast has to come before the
    // shift, as a 32-bit value can't be shifted by 32.
    return (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
}

}  // namespace ws
