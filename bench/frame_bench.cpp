// One frame of the runtime core with a busy scene: every-frame components, running tweens and
// pending delayed calls. Counts heap allocations so that a steady frame is seen to make none.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/allocation_counter.h"
#include "platform/engine/tween.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace {

using namespace ws;

// A small every-frame component, and a delayed call that puts itself back far ahead.
struct Simmer : Component {
    float heat = 0;
    float fill = 0;
    Color tint;
    void Update() override {
        heat += 0.01f;
        if (heat > 1) heat -= 1;
    }
    // Queues itself again whenever it runs, so the number of pending calls holds even once a long
    // run passes 1000 game seconds, 60000 frames at 1/60.
    void Tick() { Invoke("Tick", 1000.0f); }
    static void Describe(TypeInfo<Simmer>& t) { t.Method("Tick", &Simmer::Tick); }
};

void StartTween(Tweens& tweens, GameObject& o, Simmer& s, int i) {
    // Durations run from 0.5 to 2 seconds. As 7 and 8 share no factor, 56 successive indexes pair
    // each duration with each kind of tween: 13 gives a shake of 2 seconds.
    const float d = 0.5f + static_cast<float>(i % 7) * 0.25f;
    switch (i % 8) {
        case 0: tweens.Move(o, {3, 2, 0}, d).Loops(-1, LoopType::Yoyo); break;
        case 1: tweens.LocalMoveX(o, -4, d).Loops(-1); break;
        case 2: tweens.Rotate(o, {0, 0, 170}, d).Loops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine); break;
        case 3: tweens.Scale(o, {1.2f, 0.8f, 1}, d).Loops(-1, LoopType::Yoyo).SetEase(Ease::OutBack); break;
        case 4: tweens.Jump(o, {2, 0, 0}, 1, 2, d).Loops(-1); break;
        case 5: tweens.ShakePosition(o, d, {0.3f, 0.3f, 0}).Loops(-1); break;
        case 6:
            // The lambdas hold the component by reference, so it must live as long as its tween,
            // which loops without end.
            tweens.Value(o, [&s] { return s.fill; }, [&s](float v) { s.fill = v; }, 1, d).Loops(-1);
            break;
        default:
            tweens.ColorValue(o, [&s] { return s.tint; }, [&s](Color c) { s.tint = c; }, {1, 0.4f, 0, 1}, d)
                .Loops(-1, LoopType::Yoyo);
            break;
    }
}

void BM_CoreFrame(benchmark::State& state) {
    // The registry is global and the library may call this function several times, so the type is
    // registered only the first time.
    if (!TypeRegistry::Global().Of<Simmer>()) TypeRegistry::Global().Register<Simmer>("Simmer");
    World world(7);
    std::vector<Simmer*> simmers;
    for (int i = 0; i < 1000; ++i) {
        GameObject& o = world.CreateObject("pot");
        o.transform().SetPosition({static_cast<float>(i % 40), static_cast<float>(i / 40), 0});
        simmers.push_back(&o.AddComponent<Simmer>());
    }
    // The first 200 objects carry a tween and a delayed call, the next 300 a tween, and the last
    // 500 only their update.
    for (int i = 0; i < 500; ++i) StartTween(world.tweens(), simmers[i]->gameObject(), *simmers[i], i);
    for (int i = 0; i < 200; ++i) simmers[i]->Invoke("Tick", 1000.0f + static_cast<float>(i));
    // Warm up: first frames, and every pool at its working size.
    for (int i = 0; i < 240; ++i) world.Frame(1.0 / 60);
    if (world.tweens().ActiveCount() != 500 || world.scheduler().pendingCalls() != 200) {
        state.SkipWithError("the scene did not reach its steady state");
        return;
    }

    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) world.Frame(1.0 / 60);
    // Taken before the counters below are filled, since adding them to their map allocates too.
    const uint64_t allocations = bench::AllocationCount() - before;

    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["tweens"] = static_cast<double>(world.tweens().ActiveCount());
    state.counters["calls"] = static_cast<double>(world.scheduler().pendingCalls());
}
BENCHMARK(BM_CoreFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
