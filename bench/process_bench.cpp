// The game as a player runs it: whole processes of the wokstreet binary, in a window under an X
// server (Xvfb, started here unless WS_BENCH_DISPLAY names one) or headless, each held against a
// bare SDL program (bench/bare_window.cpp) under the same server. Every figure comes from one run
// of the benchmark; where a ratio is wanted both sides run in the same iteration.
//
//   BM_Window_StartUp            first presented frame after the process starts, ours / bare
//   BM_Window_AutoplayFrames     a windowed autoplay from the splash through the shop and chow mein:
//                                the frame-time histogram (longest frame after the first, p99,
//                                frames over 100 ms), with a cold raster cache and then a warm one
//                                (cold first frame / warm first frame), and the run's peak memory
//   BM_Window_IdleMenu           process CPU on the main menu for 8 s, ours / bare, same frame rate
//   BM_Window_SoftwareFrames     the software renderer's CPU per frame on the splash and the loading
//                                screen (both turn a full-screen sprite), over the 16.7 ms of a frame
//   BM_Process_PeakMemory        peak RSS of a whole autoplay run headless (drawn and not), over the
//                                bare SDL window plus what the busiest scene's textures hold
//   BM_Process_NoRenderChowMein  game seconds a wall second buys, the whole process headless with no
//                                rendering, and what starting and ending the process alone costs
//
// Renderer: what the game picks (on a display whose GL driver draws on the CPU, the software one);
// the "/gl" variants force SDL's OpenGL renderer in both programs.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/paired.h"

#ifndef WS_GAME_BINARY
#error "the benchmark needs WS_GAME_BINARY and WS_BARE_BINARY"
#endif

namespace ws {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameMs = 1000.0 / 60;

double NowMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

std::filesystem::path Scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("wokstreet-process-bench-" + std::to_string(getpid())) / name;
}

// The X server every windowed run shares.
class XServer {
public:
    static const std::string& Display() {
        static XServer server;
        return server.display_;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    XServer() {
        if (const char* given = std::getenv("WS_BENCH_DISPLAY"); given && *given) {
            display_ = given;
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[16] = {};
        const ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n > 0) display_ = ":" + std::string(buf, static_cast<size_t>(n)).substr(0, std::string(buf).find('\n'));
    }
    pid_t pid_ = -1;
    std::string display_;
};

struct Run {
    int exitCode = -1;
    double startMs = 0;  // steady clock, as the frame logs write it
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakRssMb = 0;
    std::string out;
};

// Runs a program to its end with extra environment, stdout kept.
Run Launch(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {}) {
    Run r;
    const std::filesystem::path outFile = Scratch("stdout.txt");
    std::filesystem::create_directories(outFile.parent_path());
    r.startMs = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [k, v] : env) {
            if (v.empty()) unsetenv(k.c_str());
            else setenv(k.c_str(), v.c_str(), 1);
        }
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(devnull, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wallSeconds = (NowMs() - r.startMs) / 1000;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024;
    std::ifstream in(outFile);
    std::stringstream text;
    text << in.rdbuf();
    r.out = text.str();
    return r;
}

// One line of a frame log (platform/sdl/frame_log.h).
struct Frame {
    double endMs, workMs, cpuMs, texturesMb;
    bool presented;
    std::string scene;
};

std::vector<Frame> ReadFrames(const std::filesystem::path& file) {
    std::vector<Frame> frames;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Frame f;
        double kb = 0;
        int presented = 0;
        s >> f.endMs >> f.workMs >> f.cpuMs >> kb >> presented >> f.scene;
        f.texturesMb = kb / 1024;
        f.presented = presented != 0;
        frames.push_back(f);
    }
    return frames;
}

std::map<std::string, std::string> WindowEnv(bool gl) {
    return {{"DISPLAY", XServer::Display()}, {"SDL_RENDER_DRIVER", gl ? "opengl" : ""}, {"SDL_AUDIODRIVER", "dummy"}};
}

bool NeedsDisplay(benchmark::State& state) {
    if (!XServer::Display().empty()) return true;
    state.SkipWithError("no X server: install Xvfb or set WS_BENCH_DISPLAY");
    return false;
}

std::vector<std::string> Game(std::vector<std::string> args) {
    args.insert(args.begin(), WS_GAME_BINARY);
    return args;
}

// --- start-up ---

void StartUp(benchmark::State& state, bool gl) {
    if (!NeedsDisplay(state)) return;
    const std::filesystem::path data = Scratch("startup-data"), log = Scratch("startup-frames.txt");
    // A first run fills the raster cache: the figure is a start as players have it, after the first.
    Launch(Game({"--scene", "Splash", "--seconds", "0.02", "--data-dir", data.string()}), WindowEnv(gl));
    auto firstFrame = [&](const std::vector<std::string>& argv) {
        std::filesystem::remove(log);
        const Run r = Launch(argv, WindowEnv(gl));
        const std::vector<Frame> frames = ReadFrames(log);
        return frames.empty() || r.exitCode != 0 ? 0.0 : frames.front().endMs - r.startMs;
    };
    double ours = 0, bare = 0;
    bench::RunPair(
        state, "ours", "bare", 1,
        [&] {
            ours = firstFrame(Game({"--scene", "Splash", "--seconds", "0.02", "--data-dir", data.string(),
                                    "--frame-log", log.string()}));
        },
        [&] { bare = firstFrame({WS_BARE_BINARY, "0.02", log.string()}); });
    if (ours <= 0 || bare <= 0) state.SkipWithError("a run presented no frame");
    // RunPair times the whole processes; the first presented frame is what this one is about.
    state.counters["ours_first_frame_ms"] = ours;
    state.counters["bare_first_frame_ms"] = bare;
    state.counters["first_frame_ratio"] = bare > 0 ? ours / bare : 0;
}
void BM_Window_StartUp(benchmark::State& state) { StartUp(state, false); }
void BM_Window_StartUp_gl(benchmark::State& state) { StartUp(state, true); }
BENCHMARK(BM_Window_StartUp)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Window_StartUp_gl)->Iterations(6)->Unit(benchmark::kMillisecond);

// --- a windowed autoplay ---

struct Histogram {
    double first = 0, longest = 0, p99 = 0, overHundred = 0, cpuLongest = 0, texturesPeak = 0;
};

Histogram Analyse(const std::vector<Frame>& frames) {
    Histogram h;
    if (frames.size() < 2) return h;
    h.first = frames[0].workMs;
    std::vector<double> intervals;
    for (size_t i = 1; i < frames.size(); ++i) {
        const double ms = frames[i].endMs - frames[i - 1].endMs;
        intervals.push_back(ms);
        h.longest = std::max(h.longest, ms);
        h.overHundred += ms > 100;
        h.cpuLongest = std::max(h.cpuLongest, frames[i].cpuMs);
    }
    for (const Frame& f : frames) h.texturesPeak = std::max(h.texturesPeak, f.texturesMb);
    std::sort(intervals.begin(), intervals.end());
    h.p99 = intervals[intervals.size() * 99 / 100];
    return h;
}

void AutoplayFrames(benchmark::State& state, bool gl) {
    if (!NeedsDisplay(state)) return;
    const std::filesystem::path data = Scratch(gl ? "autoplay-gl" : "autoplay"), log = Scratch("autoplay-frames.txt");
    for (auto _ : state) {
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
        Histogram cache[2];  // cold, then warm
        Run runs[2];
        for (int warm = 0; warm < 2; ++warm) {
            runs[warm] = Launch(Game({"--autoplay", "--autoplay-dishes", "1", "--data-dir", data.string(), "--frame-log",
                                      log.string()}),
                                WindowEnv(gl));
            if (runs[warm].exitCode != 0) {
                state.SkipWithError("the automated player did not finish chow mein");
                return;
            }
            cache[warm] = Analyse(ReadFrames(log));
        }
        const char* names[2] = {"cold_", "warm_"};
        for (int warm = 0; warm < 2; ++warm) {
            const std::string n = names[warm];
            state.counters[n + "first_frame_ms"] = cache[warm].first;
            state.counters[n + "longest_frame_ms"] = cache[warm].longest;
            state.counters[n + "longest_over_2_frames"] = cache[warm].longest / (2 * kFrameMs);
            state.counters[n + "p99_frame_ms"] = cache[warm].p99;
            state.counters[n + "frames_over_100ms"] = cache[warm].overHundred;
            state.counters[n + "peak_rss_MB"] = runs[warm].peakRssMb;
        }
        state.counters["cold_first_over_warm_first"] = cache[1].first > 0 ? cache[0].first / cache[1].first : 0;
        // Memory against what it cannot do without: a bare window, and the busiest scene's textures.
        const double textures = std::max(cache[0].texturesPeak, cache[1].texturesPeak);
        const Run bare = Launch({WS_BARE_BINARY, "2", Scratch("bare-frames.txt").string()}, WindowEnv(gl));
        state.counters["peak_textures_MB"] = textures;
        state.counters["bare_window_peak_rss_MB"] = bare.peakRssMb;
        state.counters["peak_rss_over_bare_and_textures"] =
            std::max(runs[0].peakRssMb, runs[1].peakRssMb) / (bare.peakRssMb + textures);
    }
}
void BM_Window_AutoplayFrames(benchmark::State& state) { AutoplayFrames(state, false); }
void BM_Window_AutoplayFrames_gl(benchmark::State& state) { AutoplayFrames(state, true); }
BENCHMARK(BM_Window_AutoplayFrames)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Window_AutoplayFrames_gl)->Iterations(1)->Unit(benchmark::kSecond);

// --- the idle menu ---

void IdleMenu(benchmark::State& state, bool gl) {
    if (!NeedsDisplay(state)) return;
    const std::filesystem::path data = Scratch("idle-data");
    Launch(Game({"--scene", "0.MainMenu", "--seconds", "1", "--data-dir", data.string()}), WindowEnv(gl));  // warm cache
    Run ours, bare;
    std::vector<double> ratios;
    for (auto _ : state) {
        ours = Launch(Game({"--scene", "0.MainMenu", "--seconds", "8", "--data-dir", data.string()}), WindowEnv(gl));
        bare = Launch({WS_BARE_BINARY, "8", Scratch("bare-frames.txt").string()}, WindowEnv(gl));
        ratios.push_back(ours.cpuSeconds / std::max(bare.cpuSeconds, 1e-6));
    }
    state.counters["ours_cpu_percent"] = ours.cpuSeconds / 8 * 100;
    state.counters["bare_cpu_percent"] = bare.cpuSeconds / 8 * 100;
    state.counters["ratio"] = bench::Median(ratios);
}
void BM_Window_IdleMenu(benchmark::State& state) { IdleMenu(state, false); }
void BM_Window_IdleMenu_gl(benchmark::State& state) { IdleMenu(state, true); }
BENCHMARK(BM_Window_IdleMenu)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_Window_IdleMenu_gl)->Iterations(2)->Unit(benchmark::kSecond);

// --- the software renderer's busiest scenes ---

void BM_Window_SoftwareFrames(benchmark::State& state) {
    if (!NeedsDisplay(state)) return;
    const std::filesystem::path data = Scratch("software-data"), log = Scratch("software-frames.txt");
    auto env = WindowEnv(false);
    env["SDL_RENDER_DRIVER"] = "software";
    for (auto _ : state) {
        for (const char* scene : {"Splash", "10_Loading"}) {
            Launch(Game({"--scene", scene, "--seconds", "1", "--data-dir", data.string()}), env);  // warm cache
            Launch(Game({"--scene", scene, "--seconds", "5", "--data-dir", data.string(), "--frame-log", log.string()}),
                   env);
            std::vector<Frame> frames = ReadFrames(log);
            // Past its first second and before the next scene comes in: the scene as it plays, not as
            // it or its successor loads (a switch is what the autoplay frame times measure).
            std::vector<double> cpu;
            for (size_t i = 60; i < frames.size() && frames[i].scene == scene; ++i) cpu.push_back(frames[i].cpuMs);
            if (cpu.empty()) {
                state.SkipWithError("too few frames");
                return;
            }
            std::sort(cpu.begin(), cpu.end());
            const std::string n = scene;
            state.counters[n + "_median_cpu_over_frame"] = cpu[cpu.size() / 2] / kFrameMs;
            state.counters[n + "_busiest_cpu_over_frame"] = cpu.back() / kFrameMs;
        }
    }
}
BENCHMARK(BM_Window_SoftwareFrames)->Iterations(1)->Unit(benchmark::kSecond);

// --- memory ---

void BM_Process_PeakMemory(benchmark::State& state) {
    const std::filesystem::path data = Scratch("memory-data");
    for (auto _ : state) {
        const Run drawn = Launch(Game({"--headless", "--fast", "--autoplay", "--autoplay-dishes", "1", "--data-dir",
                                       data.string(), "--screenshot", Scratch("last.png").string()}));
        const Run bare = Launch(Game({"--headless", "--no-render", "--fast", "--autoplay", "--autoplay-dishes", "1",
                                      "--data-dir", data.string()}));
        state.counters["headless_drawn_peak_rss_MB"] = drawn.peakRssMb;
        state.counters["no_render_peak_rss_MB"] = bare.peakRssMb;
        if (!XServer::Display().empty()) {
            const Run window = Launch({WS_BARE_BINARY, "2", Scratch("bare-frames.txt").string()}, WindowEnv(false));
            state.counters["bare_window_peak_rss_MB"] = window.peakRssMb;
        }
    }
}
BENCHMARK(BM_Process_PeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

// --- headless speed ---

void BM_Process_NoRenderChowMein(benchmark::State& state) {
    const std::filesystem::path data = Scratch("norender-data");
    double game = 0, wall = 0, floor = 0;
    for (auto _ : state) {
        const Run r = Launch(Game({"--headless", "--no-render", "--fast", "--autoplay", "--autoplay-dishes", "1",
                                   "--scene", "3_ChowMein", "--data-dir", data.string()}));
        const size_t at = r.out.find("finished 3_ChowMein at ");
        if (r.exitCode != 0 || at == std::string::npos) {
            state.SkipWithError("the automated player did not finish chow mein");
            return;
        }
        game += std::atof(r.out.c_str() + at + std::string("finished 3_ChowMein at ").size());
        wall += r.wallSeconds;
        floor += Launch(Game({"--help"})).wallSeconds;  // loading the program and its libraries, and leaving
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["game_s_per_wall_s"] = game / wall;
    state.counters["process_ms"] = wall / n * 1000;
    state.counters["bare_exec_ms"] = floor / n * 1000;
}
BENCHMARK(BM_Process_NoRenderChowMein)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(ws::Scratch(""), ec);
    return 0;
}
