#pragma once
// Where the interaction components find the running controllers. A dish controller or the shop is
// bound once to its dish flag, the preparation stage to its own slot; each binding reads the
// class's class-wide instance:
//
//   // next to the type's registration:
//   ControllerRegistry::Bind<Chowin>(&GameManager::ChowinBool, "Chowin");   // reads Chowin::instance
//   ControllerRegistry::BindStage<vegieScene>();                             // reads vegieScene::Instance
//
// Bindings are wiring, like the type registry, and outlive worlds; the instances they read are
// class-wide state that every new world resets.

#include <string_view>

#include "game/state/game_manager.h"

namespace ws {

class Component;
class PrepStageController;

using DishFlag = bool GameManager::*;

class ControllerRegistry {
public:
    using Accessor = Component* (*)();
    struct Binding {
        std::string_view name;      // the controller's class name, for messages
        Accessor running = nullptr;
    };

    template <class T>
    static void Bind(DishFlag flag, std::string_view name) {
        Set(flag, {name, []() -> Component* { return T::instance.get(); }});
    }
    template <class T>
    static void BindStage() {
        SetStage([]() -> Component* { return T::Instance.get(); });
    }

    // Fills a binding and returns what it held, so a test can put the game's back.
    static Binding Set(DishFlag flag, Binding binding);
    static Accessor SetStage(Accessor accessor);

    // The running controller bound to the flag; null when none is bound or it has no live instance.
    static Component* Running(DishFlag flag);
    static std::string_view Name(DishFlag flag);
    static PrepStageController* RunningStage();
};

}  // namespace ws
