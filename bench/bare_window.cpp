// The baseline the windowed benchmarks hold the game against: a bare SDL program that opens a
// window the game's size with the renderer the game would get, then clears and presents, frame
// after frame at the display's rate, for the given seconds. It writes the game's frame log
// format, so the two are read alike.
//
//   bare_window SECONDS FRAME_LOG

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare_window SECONDS FRAME_LOG\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    std::FILE* log = std::fopen(argv[2], "w");
    if (!log) return 1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    SDL_DisplayMode mode{};
    const double period = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 && mode.refresh_rate > 0
                              ? 1.0 / mode.refresh_rate
                              : 1.0 / 60;
    std::fprintf(log, "# wokstreet frames period_ms=%.3f\n# present_ms work_ms cpu_ms textures_kb scene\n", period * 1e3);

    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    const Clock::time_point start = Clock::now();
    Clock::time_point due = start;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        const Clock::time_point begin = Clock::now();
        const double cpu = ProcessCpuMs();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, 246, 231, 201, 255);
        SDL_RenderClear(renderer);
        SDL_RenderFlush(renderer);
        const Clock::time_point worked = Clock::now();
        // The same beat as the game's: whether or not the present waits for the display.
        due += step;
        if (Clock::now() < due) std::this_thread::sleep_until(due);
        else due = Clock::now();
        SDL_RenderPresent(renderer);
        const Clock::time_point now = Clock::now();
        std::fprintf(log, "%.3f %.3f %.3f 0 bare\n", Ms(now.time_since_epoch()), Ms(worked - begin), ProcessCpuMs() - cpu);
    }
    std::fclose(log);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
