// Switching to a real scene of the build list (the main menu, the shop, chow mein) through the
// scene manager, as the loading screen does, and drawing its first frame on the offscreen
// renderer. Three states of the raster cache:
//   memory  the scene was shown before in this process (textures still held),
//   disk    a new process with the disk cache filled by an earlier run,
//   cold    a new data folder: every SVG rasterised.
// Each iteration switches from the loading scene to the scene, so what the loading scene holds
// is not counted. The counters split the switch: the frame that loads the scene, and the first
// drawn frame of the new scene (where its pictures are made). A switch that loads nothing fails.
//
// BM_SceneRasterMemory: what a scene's pictures hold in memory once drawn, over the bytes of the
// output it is drawn on (1280x720, 4 bytes a pixel).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "game/register_game_types.h"
#include "platform/engine/scene_files.h"
#include "platform/engine/world.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/render_setup.h"
#include "platform/render/image_library.h"
#include "platform/render/render_system.h"
#include "platform/sdl/sdl_renderer.h"

#ifndef WS_SOURCE_ASSETS_DIR
#error "the benchmark needs WS_SOURCE_ASSETS_DIR"
#endif

namespace ws {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::filesystem::path Scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("wokstreet-scene-bench-" + std::to_string(getpid())) / name;
}

struct GameRun {
    World world;
    std::unique_ptr<HeadlessBackend> backend;
    RenderSystem* render = nullptr;

    explicit GameRun(const std::filesystem::path& dataDir) {
        RegisterAllTypes();
        DisplayOptions options;
        options.headless = true;
        options.assetsDir = WS_SOURCE_ASSETS_DIR;
        options.dataDir = dataDir;
        backend = HeadlessBackend::Create(options, *SdlHeadlessParts(options, nullptr), nullptr);
        backend->Attach(world, nullptr);
        backend->SetRenderEveryFrame(true);
        render = world.FindSystem<RenderSystem>();
        world.scenes().SetLoader(std::make_unique<SceneFiles>(WS_SOURCE_ASSETS_DIR));
    }

    // Loads `scene` the way the game does (at the end of a frame) and draws its first frame.
    // False, with the reason, when the scene did not load.
    bool Switch(const std::string& scene, double& loadMs, double& firstFrameMs, std::string& why) {
        world.scenes().LoadScene(scene);
        Clock::time_point t = Clock::now();
        world.Frame(backend->FrameSeconds());  // the load happens at the end of this frame
        loadMs = MsSince(t);
        t = Clock::now();
        world.Frame(backend->FrameSeconds());  // the new scene's first drawn frame
        firstFrameMs = MsSince(t);
        if (world.scenes().activeSceneName() != scene || world.ObjectCount() < 10 || render->stats().collected == 0) {
            why = scene + " did not load (active: \"" + world.scenes().activeSceneName() + "\", " +
                  std::to_string(world.ObjectCount()) + " objects)";
            return false;
        }
        return true;
    }
};

enum class Cache { Memory, Disk, Cold };

void SceneSwitch(benchmark::State& state, const std::string& scene, Cache cache) {
    const std::filesystem::path warmDir = Scratch("warm"), coldDir = Scratch("cold");
    std::string why;
    double load = 0, first = 0, loadSum = 0, firstSum = 0, worst = 0, textureMb = 0;
    std::unique_ptr<GameRun> kept;
    if (cache != Cache::Cold) {
        // Fills the disk cache (and, for the memory case, the run's textures).
        kept = std::make_unique<GameRun>(warmDir);
        if (!kept->Switch("10_Loading", load, first, why) || !kept->Switch(scene, load, first, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        if (cache == Cache::Disk) kept.reset();
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<GameRun> fresh;
        if (cache == Cache::Cold) {
            std::error_code ec;
            std::filesystem::remove_all(coldDir, ec);
        }
        if (cache != Cache::Memory) fresh = std::make_unique<GameRun>(cache == Cache::Cold ? coldDir : warmDir);
        GameRun& run = cache == Cache::Memory ? *kept : *fresh;
        if (!run.Switch("10_Loading", load, first, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.ResumeTiming();
        const bool ok = run.Switch(scene, load, first, why);
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError(why.c_str());
            return;
        }
        loadSum += load;
        firstSum += first;
        worst = std::max(worst, std::max(load, first));
        textureMb = static_cast<double>(run.world.Service<ImageLibrary>()->textureBytes()) / (1 << 20);
        fresh.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_frame_ms"] = loadSum / n;
    state.counters["first_frame_ms"] = firstSum / n;
    state.counters["worst_frame_ms"] = worst;
    state.counters["textures_MB"] = textureMb;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

void RegisterSwitches() {
    for (const char* scene : {"0.MainMenu", "2_ShopScene", "3_ChowMein"}) {
        const std::string s = scene;
        benchmark::RegisterBenchmark(("BM_SceneSwitch/" + s + "/memory").c_str(),
                                     [s](benchmark::State& st) { SceneSwitch(st, s, Cache::Memory); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark(("BM_SceneSwitch/" + s + "/disk").c_str(),
                                     [s](benchmark::State& st) { SceneSwitch(st, s, Cache::Disk); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("BM_SceneSwitch/" + s + "/cold").c_str(),
                                     [s](benchmark::State& st) { SceneSwitch(st, s, Cache::Cold); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}

void SceneRasterMemory(benchmark::State& state, const std::string& scene) {
    GameRun run(Scratch("warm"));
    auto device = std::dynamic_pointer_cast<SdlRenderer>(run.backend->renderer());
    ImageLibrary& images = *run.world.Service<ImageLibrary>();
    std::string why;
    double load = 0, first = 0;
    for (auto _ : state) {
        if (!run.Switch(scene == "10_Loading" ? "Splash" : "10_Loading", load, first, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        images.ClearMemory();  // what is left over from the scene before is not counted
        if (!run.Switch(scene, load, first, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        // Two seconds of the scene: pictures that grow in or come on a little later are counted
        // too, and what the library made ahead for a scene that did not come has been let go.
        for (int i = 0; i < 120; ++i) run.world.Frame(run.backend->FrameSeconds());
    }
    const PixelSize out = run.backend->renderer()->OutputSize();
    const double screenBytes = 4.0 * out.width * out.height;
    // Every live texture: the scene's pictures, its text and anything else it drew.
    const double bytes = static_cast<double>(device->device()->textureBytes);
    state.counters["textures_MB"] = bytes / (1 << 20);
    state.counters["ratio"] = bytes / screenBytes;
    // The parts: the pictures the library keeps, and the rest (text atlases, canvases).
    const double pictures = static_cast<double>(images.textureBytes());
    state.counters["pictures_ratio"] = pictures / screenBytes;
    state.counters["other_MB"] = (bytes - pictures) / (1 << 20);
}

void RegisterRasterMemory() {
    const SceneFiles files(WS_SOURCE_ASSETS_DIR);
    for (const std::string& scene : files.BuildList()) {
        benchmark::RegisterBenchmark(("BM_SceneRasterMemory/" + scene).c_str(),
                                     [scene](benchmark::State& st) { SceneRasterMemory(st, scene); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    ws::RegisterSwitches();
    ws::RegisterRasterMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(ws::Scratch(""), ec);
    return 0;
}
