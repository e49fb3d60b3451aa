// Switching to the showcase scene through the real loader and drawing its first frame, with the
// raster cache warm (in memory and on disk) and cold (a fresh data folder: every SVG rasterised).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "game/register_game_types.h"
#include "platform/engine/scene_files.h"
#include "platform/engine/world.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/render_setup.h"
#include "platform/render/image_library.h"
#include "platform/render/render_system.h"

#ifndef WS_SOURCE_ASSETS_DIR
#error "the benchmark needs WS_SOURCE_ASSETS_DIR"
#endif

namespace ws {
namespace {

struct ShowcaseRun {
    World world;
    std::unique_ptr<HeadlessBackend> backend;

    explicit ShowcaseRun(const std::filesystem::path& dataDir) {
        RegisterAllTypes();
        DisplayOptions options;
        options.headless = true;
        options.assetsDir = WS_SOURCE_ASSETS_DIR;
        options.dataDir = dataDir;
        backend = HeadlessBackend::Create(options, *SdlHeadlessParts(options, nullptr), nullptr);
        backend->Attach(world, nullptr);
        world.scenes().SetLoader(std::make_unique<SceneFiles>(WS_SOURCE_ASSETS_DIR));
    }
    void SwitchAndDraw() {
        world.scenes().LoadScene("Showcase");
        world.Frame(backend->FrameSeconds());  // the load happens at the end of this frame
        world.Frame(backend->FrameSeconds());
        world.FindSystem<RenderSystem>()->RenderNow(world);
    }
};

std::filesystem::path Scratch(const char* name) {
    return std::filesystem::temp_directory_path() / "wokstreet-bench" / name;
}

void BM_SceneSwitch_Warm(benchmark::State& state) {
    ShowcaseRun run(Scratch("warm"));
    run.SwitchAndDraw();  // fills both caches
    for (auto _ : state) run.SwitchAndDraw();
    // Memory: what the scene's textures hold, and the process's peak so far.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["textures_MB"] = static_cast<double>(run.world.Service<ImageLibrary>()->textureBytes()) / (1 << 20);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_SceneSwitch_Warm)->Unit(benchmark::kMillisecond);

void BM_SceneSwitch_Cold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(Scratch("cold"), ec);
        auto run = std::make_unique<ShowcaseRun>(Scratch("cold"));
        state.ResumeTiming();
        run->SwitchAndDraw();
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SceneSwitch_Cold)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace ws
