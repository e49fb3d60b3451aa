// The per-frame cost of the presentation components on the CPU side (simulation, layout,
// tessellation and batching), drawn on a recording renderer that keeps nothing, so the figures
// are ours and not the rasteriser's:
//   - a particle system holding N live particles (update and draw),
//   - a canvas of N elements (layout, draw, and the pointer hit test the input state asks for),
//   - a line of N points (round joins).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/engine/input/input_state.h"
#include "platform/engine/world.h"
#include "platform/render/image_library.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/recording_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/canvas.h"
#include "platform/render/ui/image.h"
#include "platform/render/ui/rect_transform.h"

namespace ws {
namespace {

struct BenchWorld {
    World world{7};
    BenchWorld() {
        world.Provide<Renderer>(std::make_shared<RecordingRenderer>(PixelSize{1280, 720}, false));
        world.Provide<ImageLibrary>(std::make_shared<ImageLibrary>(ImageLibraryOptions{}, nullptr, nullptr));
        world.AddSystem(std::make_unique<RenderSystem>());
        InputState::Install(world);
    }
};

void BM_Particles_Frame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchWorld b;
    GameObject& o = b.world.CreateObject("Effect");
    o.SetActive(false);
    auto& p = o.AddComponent<ParticleSystem>();
    p.maxParticles = n;
    p.rate = 100000;  // refills every death at once
    p.lifetime = {0.5f, 2};
    p.spread = 360;
    p.gravity = {0, -3};
    p.spin = {-90, 90};
    o.SetActive(true);
    for (int i = 0; i < 10; ++i) b.world.Frame(1.0 / 60);
    for (auto _ : state) b.world.Frame(1.0 / 60);
    state.counters["particles"] = p.particleCount();
    state.SetItemsProcessed(state.iterations() * p.particleCount());
}
BENCHMARK(BM_Particles_Frame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Canvas_Frame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchWorld b;
    GameObject& root = b.world.CreateObject("Canvas");
    root.AddComponent<ui::Canvas>();
    for (int i = 0; i < n; ++i) {
        GameObject& e = b.world.CreateObject("Element", &root.transform());
        auto& rt = e.AddComponent<ui::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.size = {120, 60};
        e.transform().SetLocalPosition({100.0f + static_cast<float>(i % 12) * 140, 80.0f + static_cast<float>(i / 12) * 80, 0});
        e.AddComponent<ui::Image>().color = {0.9f, 0.5f, 0.3f, 1};
        if (i % 3 == 0) e.AddComponent<ui::Button>();
    }
    for (auto _ : state) b.world.Frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Canvas_Frame)->Arg(20)->Arg(120)->Unit(benchmark::kMicrosecond);

void BM_Line_Frame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchWorld b;
    GameObject& o = b.world.CreateObject("Line");
    auto& line = o.AddComponent<LineRenderer>();
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        line.points.push_back({-8 + 16 * t, 3 * std::sin(t * 40), 0});
    }
    line.SetWidths(0.3f, 0.1f);
    line.roundCaps = true;
    for (auto _ : state) b.world.Frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Line_Frame)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ws
