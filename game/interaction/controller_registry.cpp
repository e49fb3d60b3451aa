/*
 * Holds the accessors through which running controllers are found: one binding per dish flag and a
 * separate slot for the stage. Set and SetStage fill them; Running and RunningStage call the
 * accessor on every lookup, so they follow the current instance and keep no pointer to it. An
 * unbound slot reads as null.
 */
#include "game/interaction/controller_registry.h"

#include <array>

#include "game/interaction/controllers.h"
#include "platform/engine/component.h"

namespace ws {

namespace {

// One binding per dish flag; the shop's flag is one of them.
constexpr std::array<DishFlag, 7> kFlags = {
    &GameManager::ChowinBool, &GameManager::Chowin1Bool, &GameManager::TomatoSauce, &GameManager::DryChicken,
    &GameManager::DumplingBool, &GameManager::CongeeBool, &GameManager::shopScene};

// byFlag[i] belongs to kFlags[i]; its size comes from that list, so a flag added there gets its
// slot.
struct Bindings {
    std::array<ControllerRegistry::Binding, kFlags.size()> byFlag{};
    ControllerRegistry::Accessor stage = nullptr;
};

// Built on first use, so a binding made during static initialisation finds it ready whatever the
// order of the source files.
Bindings& All() {
    static Bindings bindings;
    return bindings;
}

ControllerRegistry::Binding* Find(DishFlag flag) {
    for (size_t i = 0; i < kFlags.size(); ++i)
        if (kFlags[i] == flag) return &All().byFlag[i];
    return nullptr;
}

}  // namespace

// A flag outside kFlags changes nothing and gets an empty binding back.
ControllerRegistry::Binding ControllerRegistry::Set(DishFlag flag, Binding binding) {
    Binding* held = Find(flag);
    if (!held) return {};
    const Binding previous = *held;
    *held = binding;
    return previous;
}

ControllerRegistry::Accessor ControllerRegistry::SetStage(Accessor accessor) {
    const Accessor previous = All().stage;
    All().stage = accessor;
    return previous;
}

Component* ControllerRegistry::Running(DishFlag flag) {
    const Binding* b = Find(flag);
    return b && b->running ? b->running() : nullptr;
}

// The view is not a copy: the text given at binding must outlive it, as a string literal does.
std::string_view ControllerRegistry::Name(DishFlag flag) {
    const Binding* b = Find(flag);
    return b && !b->name.empty() ? b->name : std::string_view("controller");
}

PrepStageController* ControllerRegistry::RunningStage() {
    Component* stage = All().stage ? All().stage() : nullptr;
    return dynamic_cast<PrepStageController*>(stage);
}

}  // namespace ws
