// Trigger contacts of a busy scene: 300 colliders (boxes and circles, a third of them triggers)
// over a wide kitchen, some of them carried along every fixed step. One iteration is one fixed
// step of the contact system: moving the carried objects, the tree update, the pair tests and the
// delivery of enter, stay and exit.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/engine/physics2d/circle_collider2d.h"
#include "platform/engine/physics2d/contact_system.h"
#include "platform/engine/world.h"

namespace {

struct Counter : ws::Component {
    int events = 0;
    void OnTriggerEnter(ws::Collider2D&) override { ++events; }
    void OnTriggerStay(ws::Collider2D&) override { ++events; }
    void OnTriggerExit(ws::Collider2D&) override { ++events; }
};

void BM_ContactStep(benchmark::State& state) {
    constexpr int kColliders = 300;
    const int moving = static_cast<int>(state.range(0));
    ws::World world;
    ws::ContactSystem& contacts = ws::ContactSystem::Install(world);
    std::vector<ws::GameObject*> objects;
    std::vector<ws::Vec2> home;
    for (int i = 0; i < kColliders; ++i) {
        ws::GameObject& o = world.CreateObject("c");
        const ws::Vec2 at{world.random().Range(-20.0f, 20.0f), world.random().Range(-10.0f, 10.0f)};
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
    contacts.FixedStep(world);  // the first step builds the tree

    int step = 0;
    for (auto _ : state) {
        ++step;
        for (int i = 0; i < moving; ++i) {
            // Carried along a loop of 2 units, about 0.1 per step, as a drag moves an object.
            const float a = 0.05f * static_cast<float>(step) + static_cast<float>(i);
            const ws::Vec2 p = home[i] + ws::Vec2{std::cos(a), std::sin(a)} * 2.0f;
            objects[i]->transform().SetPosition(ws::Vec3(p));
        }
        contacts.FixedStep(world);
    }
    state.counters["touching"] = static_cast<double>(contacts.touchingCount());
}
BENCHMARK(BM_ContactStep)->Arg(0)->Arg(20)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
