#include "game/interaction/controller_registry.h"

#include <array>
#include <cassert>

namespace ws {

namespace {
std::array<ControllerRegistry::Accessor, kControllerSlotCount>& Slots() {
    static std::array<ControllerRegistry::Accessor, kControllerSlotCount> slots{};
    return slots;
}

size_t IndexOf(ControllerSlot slot) {
    const auto i = static_cast<size_t>(slot);
    assert(i < static_cast<size_t>(kControllerSlotCount));
    return i;
}
}  // namespace

ControllerRegistry::Accessor ControllerRegistry::Set(ControllerSlot slot, Accessor accessor) {
    Accessor& held = Slots()[IndexOf(slot)];
    const Accessor previous = held;
    held = accessor;
    return previous;
}

DishController* ControllerRegistry::Running(ControllerSlot slot) {
    const Accessor accessor = Slots()[IndexOf(slot)];
    return accessor ? accessor() : nullptr;
}

std::string_view ControllerRegistry::Name(ControllerSlot slot) {
    static constexpr std::array<std::string_view, kControllerSlotCount> names = {
        "Chowin", "Chowin1", "TomatSoup", "DryChilieChicken", "DumplingScene", "CongeeBoiling", "ShopScene"};
    return names[IndexOf(slot)];
}

}  // namespace ws
