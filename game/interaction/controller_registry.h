#pragma once
// Where the interaction components find the running scene controller: one slot per controller
// class, each filled once by that class with an accessor of its class-wide instance.
//
//   // next to the type's registration:
//   ControllerRegistry::Bind<Chowin>(ControllerSlot::Chowin);   // reads Chowin::instance
//
// The slots are wiring, like the type registry, and outlive worlds; the instances they read are
// class-wide state that every new world resets.

#include <string_view>

namespace ws {

class DishController;

enum class ControllerSlot {
    Chowin,
    Chowin1,
    TomatSoup,
    DryChilieChicken,
    DumplingScene,
    CongeeBoiling,
    ShopScene,
};
inline constexpr int kControllerSlotCount = 7;

class ControllerRegistry {
public:
    using Accessor = DishController* (*)();

    // T is a DishController with a class-wide `Ref<T> instance`.
    template <class T>
    static void Bind(ControllerSlot slot) {
        Set(slot, []() -> DishController* { return T::instance.get(); });
    }
    // Fills a slot and returns what it held, so a test can put the game's accessor back.
    static Accessor Set(ControllerSlot slot, Accessor accessor);
    // The slot's running controller; null when no class is bound or it has no live instance.
    static DishController* Running(ControllerSlot slot);
    // The controller's class name, for messages.
    static std::string_view Name(ControllerSlot slot);
};

}  // namespace ws
