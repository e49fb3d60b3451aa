#pragma once
// A test world for the interaction components: the game's clips on the silent device, the
// scripted pointer with trigger contacts, and recording stand-ins bound to every dish flag, so a
// test sees exactly which controllers a component calls, in which order and when.

#include <algorithm>
#include <string>
#include <vector>

#include "game/audio/sound_manager.h"
#include "game/interaction/controller_registry.h"
#include "game/interaction/controllers.h"
#include "game/state/game_manager.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/headless_audio.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/engine/static_state.h"
#include "platform/engine/world.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws::test {

struct ControllerCallRecord {
    std::string call;  // "Chowin.ContainerPlaced", "ShopScene.ShopingComplete(Carrot)"
    double time;       // game time of the call
    int cueCounter;    // the sound manager's cue counter when it came
};

// The game's controller class for each dish flag, as the calls are recorded.
constexpr const char* ControllerName(DishFlag flag) {
    using G = GameManager;
    if (flag == &G::ChowinBool) return "Chowin";
    if (flag == &G::Chowin1Bool) return "Chowin1";
    if (flag == &G::TomatoSauce) return "TomatSoup";
    if (flag == &G::DryChicken) return "DryChilieChicken";
    if (flag == &G::DumplingBool) return "DumplingScene";
    if (flag == &G::CongeeBool) return "CongeeBoiling";
    return "ShopScene";
}

// Stands in for the scene controller bound to one dish flag.
template <DishFlag S>
class RecordingController : public Component, public DishController, public ShopController {
public:
    static Ref<RecordingController> instance;
    static void Reset() { instance = nullptr; }

    std::vector<ControllerCallRecord>* journal = nullptr;
    std::vector<ObjectRef> items;  // the shop's items still to pick

    void OnCreate() override {
        RegisterStaticReset(&RecordingController::Reset);
        instance = this;
    }
    void ContainerPlaced() override { Record("ContainerPlaced"); }
    void Container() override { Record("Container"); }
    void VegiesPlacement() override { Record("VegiesPlacement"); }
    void CallingSpoonActivity() override { Record("CallingSpoonActivity"); }
    void ShopingComplete(GameObject& Obj) override {
        Record("ShopingComplete(" + Obj.name() + ")");
        std::erase_if(items, [&](const ObjectRef& r) { return r.get() == &Obj; });
    }
    const std::vector<ObjectRef>& ItemsToPick() const override { return items; }

private:
    void Record(const std::string& entry) {
        if (journal)
            journal->push_back({std::string(ControllerName(S)) + "." + entry, world().time().time, SoundManager::counter});
    }
};
template <DishFlag S>
Ref<RecordingController<S>> RecordingController<S>::instance;

namespace flags {
inline constexpr DishFlag Chowin = &GameManager::ChowinBool;
inline constexpr DishFlag Chowin1 = &GameManager::Chowin1Bool;
inline constexpr DishFlag TomatSoup = &GameManager::TomatoSauce;
inline constexpr DishFlag DryChilieChicken = &GameManager::DryChicken;
inline constexpr DishFlag DumplingScene = &GameManager::DumplingBool;
inline constexpr DishFlag CongeeBoiling = &GameManager::CongeeBool;
inline constexpr DishFlag ShopScene = &GameManager::shopScene;
}  // namespace flags

class SpineWorld {
public:
    SpineWorld() : in(tw) {
        auto device = std::make_unique<HeadlessAudio>([this] { return tw->time().unscaledTime; });
        device_ = device.get();
        AudioService::Install(tw.world(), std::move(device), AudioService::DefaultClipFolder());
        Bind<flags::Chowin>(0);
        Bind<flags::Chowin1>(1);
        Bind<flags::TomatSoup>(2);
        Bind<flags::DryChilieChicken>(3);
        Bind<flags::DumplingScene>(4);
        Bind<flags::CongeeBoiling>(5);
        Bind<flags::ShopScene>(6);
    }
    ~SpineWorld() {
        for (auto& [flag, binding] : saved_) ControllerRegistry::Set(flag, binding);
    }

    // A stand-in controller for the flag, on an object of its own.
    template <DishFlag S>
    RecordingController<S>& AddController() {
        auto& c = tw.Create(ControllerName(S)).AddComponent<RecordingController<S>>();
        c.journal = &calls;
        return c;
    }
    // Every flag's stand-in.
    void AddAllControllers() {
        AddController<flags::Chowin>();
        AddController<flags::Chowin1>();
        AddController<flags::TomatSoup>();
        AddController<flags::DryChilieChicken>();
        AddController<flags::DumplingScene>();
        AddController<flags::CongeeBoiling>();
        AddController<flags::ShopScene>();
    }
    std::vector<std::string> CallNames() const {
        std::vector<std::string> out;
        for (auto& c : calls) out.push_back(c.call);
        return out;
    }

    // A sound manager with the game's clips and six silent task particles; the last is the
    // selection sparkle.
    SoundManager& AddSoundManager() {
        GameObject& o = tw.Create("SoundManager");
        o.SetActive(false);  // the particles must not play on waking
        auto& fx = tw.Create("Effects", &o).AddComponent<AudioSource>();
        auto& loop = tw.Create("Loop", &o).AddComponent<AudioSource>();
        loop.loop = true;
        std::vector<Ref<ParticleSystem>> particles;
        for (int i = 0; i < 6; ++i) {
            auto& p = tw.Create("Task" + std::to_string(i), &o).AddComponent<ParticleSystem>();
            p.playOnAwake = false;
            p.looping = false;
            particles.push_back(&p);
        }
        auto& s = o.AddComponent<SoundManager>();
        s.effectSource = &fx;
        s.loopSource = &loop;
        s.buttonClick = "click.wav";
        s.hitPSEffect = "whoosh.wav";
        s.TaskSound = {"task_chime_1.wav", "task_chime_2.wav", "task_chime_3.wav",
                       "task_chime_4.wav", "task_chime_5.wav", "task_chime_6.wav"};
        s.GreetSound = {"voice_awesome.wav", "voice_great.wav",     "voice_perfect.wav",
                        "voice_super.wav",   "voice_well_done.wav", "voice_yummy.wav"};
        s.LoopSound = {"boil_loop.wav", "fry_loop.wav", "stir_loop.wav"};
        s.SingleSound = {"stove_click.wav", "pop.wav", "chop.wav", "crunch.wav"};
        s.TaskParticles = particles;
        o.SetActive(true);
        return s;
    }

    // An object with a 1 x 1 trigger box (or `size`) at a local point.
    GameObject& Box(const std::string& name, Vec2 at, GameObject* parent = nullptr, Vec2 size = {1, 1}) {
        GameObject& o = tw.Create(name, parent);
        o.transform().SetLocalPosition(Vec3(at));
        auto& box = o.AddComponent<BoxCollider2D>();
        box.size = size;
        box.isTrigger = true;
        return o;
    }

    // Clips started on the device, in order.
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (auto& p : device_->played()) out.push_back(p.clip);
        return out;
    }
    int PlayedCount(const std::string& clip) const {
        const auto names = Played();
        return static_cast<int>(std::count(names.begin(), names.end(), clip));
    }
    HeadlessAudio& device() { return *device_; }

    // Frames until `done` holds (at most `seconds`); the game time when it first held, or -1.
    template <class F>
    double StepUntil(F&& done, double seconds = 10) {
        const double until = tw->time().time + seconds;
        while (tw->time().time < until) {
            tw.Frames(1);
            if (done()) return tw->time().time;
        }
        return -1;
    }
    double now() { return tw->time().time; }

    TestWorld tw;
    TestInput in;
    std::vector<ControllerCallRecord> calls;

private:
    template <DishFlag S>
    void Bind(size_t index) {
        saved_[index] = {S, ControllerRegistry::Set(S, {ControllerName(S), []() -> Component* {
                                                         return RecordingController<S>::instance.get();
                                                     }})};
    }
    HeadlessAudio* device_ = nullptr;
    std::pair<DishFlag, ControllerRegistry::Binding> saved_[7] = {};
};

// Scene-file entries of a sound manager like AddSoundManager's, to splice into "objects".
inline std::string SoundManagerEntries() {
    std::string particles, refs;
    for (int i = 0; i < 6; ++i) {
        particles += R"({ "id": "task)" + std::to_string(i) + R"(", "name": "Task)" + std::to_string(i) +
                     R"(", "particles": { "playOnAwake": false, "looping": false } }, )";
        refs += std::string(i ? ", " : "") + "\"#task" + std::to_string(i) + "\"";
    }
    return particles + R"(
        { "id": "fx", "name": "Effects", "components": [ { "type": "AudioSource" } ] },
        { "id": "loop", "name": "Loop", "components": [ { "type": "AudioSource", "loop": true } ] },
        { "name": "SoundManager", "components": [ { "type": "SoundManager",
            "effectSource": "#fx", "loopSource": "#loop", "buttonClick": "click.wav", "hitPSEffect": "whoosh.wav",
            "TaskSound": ["task_chime_1.wav", "task_chime_2.wav", "task_chime_3.wav", "task_chime_4.wav",
                          "task_chime_5.wav", "task_chime_6.wav"],
            "GreetSound": ["voice_awesome.wav", "voice_great.wav", "voice_perfect.wav", "voice_super.wav",
                           "voice_well_done.wav", "voice_yummy.wav"],
            "LoopSound": ["boil_loop.wav", "fry_loop.wav", "stir_loop.wav"],
            "SingleSound": ["stove_click.wav", "pop.wav", "chop.wav", "crunch.wav"],
            "TaskParticles": [)" +
           refs + R"(] } ] })";
}

// Each frame is one fixed step of 0.02 s: contact counts follow the frames exactly.
inline constexpr double kFixedFrame = 0.02;
// Timings are checked to within two frames of 1/60 s.
inline constexpr double kFrameSlack = 2.0 / 60.0 + 1e-6;

}  // namespace ws::test
