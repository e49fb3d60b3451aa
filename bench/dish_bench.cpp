// The automated player cooking chow mein headless, with no rendering: how many game seconds a
// wall second buys, and what one frame of the scene's logic costs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/autoplay/auto_player.h"
#include "game/register_game_types.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/input/press_router.h"
#include "platform/engine/physics2d/contact_system.h"
#include "platform/engine/scene_files.h"
#include "platform/engine/world.h"

namespace {

// Each iteration builds a fresh world, loads the scene and lets the automated player act before
// every frame until it stops playing or the game clock reaches 300 seconds. Only that frame loop
// is timed by hand, so both counters leave out loading, while the benchmark's own time includes
// it.
void BM_AutoplayedChowMein(benchmark::State& state) {
    ws::RegisterAllTypes();
    double gameSeconds = 0, wallSeconds = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        ws::World world(1);
        world.scenes().SetLoader(std::make_unique<ws::SceneFiles>(WS_SOURCE_ASSETS_DIR));
        ws::InputState::Install(world);
        ws::ContactSystem::Install(world);
        ws::PressRouter::Install(world);
        if (!world.scenes().LoadNow("3_ChowMein").empty()) {
            state.SkipWithError("the chow mein scene does not load");
            return;
        }
        ws::AutoPlayer player(world, {.dishes = 1, .print = [](const std::string&) {}});
        const auto start = std::chrono::steady_clock::now();
        // The 300-second limit ends a run that would otherwise never leave Playing; its state is
        // then not Finished, so the check after the loop reports an error instead of figures.
        while (player.BeforeFrame() == ws::AutoPlayer::State::Playing && world.time().time < 300) {
            world.Frame(1.0 / 60.0);
            ++frames;
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += world.time().time;
        if (player.state() != ws::AutoPlayer::State::Finished) {
            state.SkipWithError("the automated player did not finish the dish");
            return;
        }
    }
    // Both figures are taken over all iterations together: 120 game seconds in 7200 frames and 0.5
    // wall seconds give 240, and about 69 us a frame.
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    state.counters["us_per_frame"] = wallSeconds * 1e6 / static_cast<double>(frames);
}
BENCHMARK(BM_AutoplayedChowMein)->Unit(benchmark::kMillisecond);

}  // namespace
