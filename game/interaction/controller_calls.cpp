#include "game/interaction/controller_calls.h"

#include <array>
#include <cassert>
#include <string>

#include "game/interaction/dish_controller.h"
#include "platform/engine/world.h"

namespace ws {

namespace {

// Each controller answers to one flag; a table that pairs them otherwise is a typing slip.
constexpr bool GameManager::*FlagOf(ControllerSlot slot) {
    switch (slot) {
        case ControllerSlot::Chowin:
            return &GameManager::ChowinBool;
        case ControllerSlot::Chowin1:
            return &GameManager::Chowin1Bool;
        case ControllerSlot::TomatSoup:
            return &GameManager::TomatoSauce;
        case ControllerSlot::DryChilieChicken:
            return &GameManager::DryChicken;
        case ControllerSlot::DumplingScene:
            return &GameManager::DumplingBool;
        case ControllerSlot::CongeeBoiling:
            return &GameManager::CongeeBool;
        case ControllerSlot::ShopScene:
            return &GameManager::shopScene;
    }
    return nullptr;
}

constexpr bool FlagsMatchControllers(std::span<const ControllerCall> calls) {
    for (const ControllerCall& c : calls)
        if (c.flag && c.flag != FlagOf(c.controller)) return false;
    return true;
}

namespace cc = controller_calls;
static_assert(FlagsMatchControllers(cc::kContainerLanded));
static_assert(FlagsMatchControllers(cc::kShopItemLanded));
static_assert(FlagsMatchControllers(cc::kPlateEmptied));
static_assert(FlagsMatchControllers(cc::kPourFinished));
static_assert(FlagsMatchControllers(cc::kStoveLit));
static_assert(FlagsMatchControllers(cc::kSpoonDipped));
static_assert(FlagsMatchControllers(cc::kRollFinished));
static_assert(FlagsMatchControllers(cc::kStirFinished));

}  // namespace

std::string_view EntryName(ControllerEntry entry) {
    static constexpr std::array<std::string_view, 5> names = {
        "ContainerPlaced", "Container", "VegiesPlacement", "CallingSpoonActivity", "ShopingComplete"};
    return names[static_cast<size_t>(entry)];
}

void CallControllers(World& world, std::span<const ControllerCall> calls, GameObject* placed) {
    for (const ControllerCall& call : calls) {
        // Read as each call comes up: a controller may change the flags in its answer.
        if (call.flag && !(GameManager::Instance().*call.flag)) continue;
        if (call.note) world.log().Debug(call.note);
        DishController* controller = ControllerRegistry::Running(call.controller);
        if (!controller) {
            world.log().Error(std::string("no running ") +
                              std::string(ControllerRegistry::Name(call.controller)) + " to call " +
                              std::string(EntryName(call.entry)) + " on; the step is lost");
            continue;
        }
        switch (call.entry) {
            case ControllerEntry::ContainerPlaced:
                controller->ContainerPlaced();
                break;
            case ControllerEntry::Container:
                controller->Container();
                break;
            case ControllerEntry::VegiesPlacement:
                controller->VegiesPlacement();
                break;
            case ControllerEntry::CallingSpoonActivity:
                controller->CallingSpoonActivity();
                break;
            case ControllerEntry::ShopingComplete:
                assert(placed && "a landing hands its object to the shop");
                if (placed) controller->ShopingComplete(*placed);
                break;
        }
    }
}

}  // namespace ws
