// Trigger contacts of a busy scene: N colliders (boxes and circles, a third of them triggers)
// over a kitchen that grows with N (300 fill a wide one), some of them carried along every fixed
// step. One iteration is one fixed step of the contact system: moving the carried objects, the
// tree update, the pair tests and the delivery of enter, stay and exit; ns_per_collider stays
// flat when the step is linear in N.
//
// BM_UnloadColliders: unloading a scene of N colliders.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/engine/physics2d/circle_collider2d.h"
#include "platform/engine/physics2d/contact_system.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"

namespace {

struct Counter : ws::Component {
    int events = 0;
    void OnTriggerEnter(ws::Collider2D&) override { ++events; }
    void OnTriggerStay(ws::Collider2D&) override { ++events; }
    void OnTriggerExit(ws::Collider2D&) override { ++events; }
};

void BM_ContactStep(benchmark::State& state) {
    const int kColliders = static_cast<int>(state.range(0));
    const int moving = static_cast<int>(state.range(1));
    const float spread = std::sqrt(static_cast<float>(kColliders) / 300.0f);
    ws::World world;
    ws::ContactSystem& contacts = ws::ContactSystem::Install(world);
    std::vector<ws::GameObject*> objects;
    std::vector<ws::Vec2> home;
    for (int i = 0; i < kColliders; ++i) {
        ws::GameObject& o = world.CreateObject("c");
        const ws::Vec2 at{world.random().Range(-20.0f, 20.0f) * spread, world.random().Range(-10.0f, 10.0f) * spread};
        o.transform().SetPosition(ws::Vec3(at));
        o.transform().SetLocalEulerAngles({0, 0, world.random().Range(0.0f, 90.0f)});
        ws::Collider2D* c;
        if (i % 2) {
            auto& box = o.AddComponent<ws::BoxCollider2D>();
            box.size = {world.random().Range(0.5f, 1.5f), world.random().Range(0.5f, 1.5f)};
            c = &box;
        } else {
            auto& circle = o.AddComponent<ws::CircleCollider2D>();
            circle.radius = world.random().Range(0.3f, 0.8f);
            c = &circle;
        }
        c->isTrigger = i % 3 == 0;
        o.AddComponent<Counter>();
        objects.push_back(&o);
        home.push_back(at);
    }
    int step = 0;
    auto carry = [&] {
        ++step;
        for (int i = 0; i < moving; ++i) {
            // Carried along a loop of 2 units, about 0.1 per step, as a drag moves an object.
            const float a = 0.05f * static_cast<float>(step) + static_cast<float>(i);
            const ws::Vec2 p = home[i] + ws::Vec2{std::cos(a), std::sin(a)} * 2.0f;
            objects[i]->transform().SetPosition(ws::Vec3(p));
        }
        contacts.FixedStep(world);
    };
    contacts.FixedStep(world);  // the first step builds the tree
    for (int i = 0; i < 20; ++i) carry();  // and the carried ones are under way
    const uint64_t before = ws::bench::AllocationCount();
    for (auto _ : state) carry();
    state.counters["allocs/step"] = benchmark::Counter(static_cast<double>(ws::bench::AllocationCount() - before),
                                                       benchmark::Counter::kAvgIterations);
    state.counters["touching"] = static_cast<double>(contacts.touchingCount());
    state.counters["ns_per_collider"] = benchmark::Counter(static_cast<double>(kColliders) * state.iterations(),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ContactStep)
    ->Args({300, 0})
    ->Args({300, 20})
    ->Args({300, 300})
    ->Args({3000, 3000})
    ->Args({30000, 30000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A scene with nothing in it, to unload the one running.
struct EmptySceneLoader : ws::SceneLoader {
    std::vector<std::string> list{"Empty"};
    const std::vector<std::string>& BuildList() const override { return list; }
    ws::StagedScene Build(ws::World&, std::string_view name) override { return {std::string(name), {}, {}}; }
};

// N colliders on their own objects in a kitchen-sized area (so each has a few neighbours, a
// third of them triggers), stepped once so the pairs exist, then the scene is unloaded. The
// figure is the unload's time per collider: flat when destroying is linear in N.
void BM_UnloadColliders(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double seconds = 0;
    size_t pairsSeen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ws::World world;
        world.scenes().SetLoader(std::make_unique<EmptySceneLoader>());
        ws::ContactSystem& contacts = ws::ContactSystem::Install(world);
        // The area grows with N, so the density (and each collider's neighbours) stays the same.
        const float side = 2.0f * std::sqrt(static_cast<float>(n));
        for (int i = 0; i < n; ++i) {
            ws::GameObject& o = world.CreateObject("c");
            o.transform().SetPosition({world.random().Range(-side, side), world.random().Range(-side, side), 0});
            auto& circle = o.AddComponent<ws::CircleCollider2D>();
            circle.radius = 0.8f;
            circle.isTrigger = i % 3 == 0;
        }
        world.Frame(0.02);  // first frames and one fixed step: the colliders have met
        pairsSeen = contacts.touchingCount();
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        world.scenes().LoadNow("Empty");
        world.Frame(0.02);  // the next fixed step, where the contacts let go of their tree entries
        state.PauseTiming();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["ns_per_collider"] = seconds * 1e9 / static_cast<double>(n) / static_cast<double>(state.iterations());
    state.counters["touching"] = static_cast<double>(pairsSeen);
}
BENCHMARK(BM_UnloadColliders)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
