// One frame of a real scene of the build list, loaded through the scene files and drawn on the
// offscreen renderer: heap allocations and time, split into the frame's logic (everything up to
// the render step) and its drawing. The scene first runs three seconds so that it has settled
// (its pictures made, its intro over) and every buffer has reached its working size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/allocation_counter.h"
#include "game/register_game_types.h"
#include "platform/engine/input/press_router.h"
#include "platform/engine/physics2d/contact_system.h"
#include "platform/engine/scene_files.h"
#include "platform/engine/world.h"
#include "platform/headless/headless_backend.h"
#include "platform/render/render_system.h"
#include "platform/sdl/render_setup.h"

#ifndef WS_SOURCE_ASSETS_DIR
#error "the benchmark needs WS_SOURCE_ASSETS_DIR"
#endif

namespace ws {
namespace {

using Clock = std::chrono::steady_clock;

void SceneFrame(benchmark::State& state, const std::string& scene) {
    RegisterAllTypes();
    World world(1);
    DisplayOptions options;
    options.headless = true;
    options.assetsDir = WS_SOURCE_ASSETS_DIR;
    auto backend = HeadlessBackend::Create(options, *SdlHeadlessParts(options, nullptr), nullptr);
    backend->Attach(world, nullptr);
    ContactSystem::Install(world);
    PressRouter::Install(world);
    world.scenes().SetLoader(std::make_unique<SceneFiles>(WS_SOURCE_ASSETS_DIR));
    if (const std::string error = world.scenes().LoadNow(scene); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    RenderSystem& render = *world.FindSystem<RenderSystem>();
    render.SetFramesEnabled(false);  // drawn below, on its own, so the two halves are told apart
    const double step = backend->FrameSeconds();
    for (int i = 0; i < 180; ++i) {
        world.Frame(step);
        render.RenderNow(world);
    }
    uint64_t updateAllocs = 0, renderAllocs = 0;
    double updateSeconds = 0, renderSeconds = 0;
    for (auto _ : state) {
        const uint64_t a0 = bench::AllocationCount();
        const Clock::time_point t0 = Clock::now();
        world.Frame(step);
        const uint64_t a1 = bench::AllocationCount();
        const Clock::time_point t1 = Clock::now();
        render.RenderNow(world);
        const Clock::time_point t2 = Clock::now();
        renderAllocs += bench::AllocationCount() - a1;
        updateAllocs += a1 - a0;
        updateSeconds += std::chrono::duration<double>(t1 - t0).count();
        renderSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["update_allocs"] = static_cast<double>(updateAllocs) / n;
    state.counters["render_allocs"] = static_cast<double>(renderAllocs) / n;
    state.counters["update_us"] = updateSeconds * 1e6 / n;
    state.counters["render_us"] = renderSeconds * 1e6 / n;
    state.counters["drawn"] = static_cast<double>(render.lastDrawn().size());
}

void Register() {
    for (const char* scene : {"Splash", "0.MainMenu", "10_Loading", "2_ShopScene", "3_ChowMein", "9_FinalScene"}) {
        const std::string s = scene;
        // A fixed count, so the frames measured are the same whatever they cost: seconds 3 to 3.75
        // of the scene, before the splash's app-open ad and the loading screen's switch.
        benchmark::RegisterBenchmark(("BM_SceneFrame/" + s).c_str(), [s](benchmark::State& st) { SceneFrame(st, s); })
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(45);
    }
}

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    ws::Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
