#pragma once
// Which controllers an interaction component calls when its work is done, in which order and
// under which dish flag. Each table is tested flag by flag, in its order, and every controller
// whose flag is set is called; only the running scene's flag is normally set, so one call goes
// out. A step without a flag is always made.

#include <span>

#include "game/interaction/controller_registry.h"
#include "game/state/game_manager.h"

namespace ws {

class GameObject;
class World;

enum class ControllerEntry {
    ContainerPlaced,
    Container,
    VegiesPlacement,
    CallingSpoonActivity,
    ShopingComplete
};

struct ControllerCall {
    bool GameManager::*flag;  // null: made whatever the flags say
    ControllerSlot controller;
    ControllerEntry entry;
    const char* note = nullptr;  // a debug line written with the call
};

// Calls the controllers of `calls` whose flags are set. `placed` is the object handed to
// ShopingComplete; the tables that have that entry need it.
void CallControllers(World& world, std::span<const ControllerCall> calls, GameObject* placed = nullptr);

std::string_view EntryName(ControllerEntry entry);

namespace controller_calls {

using S = ControllerSlot;
using E = ControllerEntry;
using G = GameManager;

// A container or ingredient has hopped onto its target (IndItem).
inline constexpr ControllerCall kContainerLanded[] = {
    {&G::Chowin1Bool, S::Chowin1, E::ContainerPlaced},
    {&G::ChowinBool, S::Chowin, E::ContainerPlaced},
    {&G::TomatoSauce, S::TomatSoup, E::ContainerPlaced},
    {&G::DryChicken, S::DryChilieChicken, E::ContainerPlaced},
    {&G::DumplingBool, S::DumplingScene, E::ContainerPlaced},
    {&G::CongeeBool, S::CongeeBoiling, E::ContainerPlaced},
    {&G::shopScene, S::ShopScene, E::ShopingComplete},
};

// A shop item has landed in the trolley (IndITem2): the shop is told whatever the flags say.
inline constexpr ControllerCall kShopItemLanded[] = {
    {nullptr, S::ShopScene, E::ShopingComplete},
};

// A plate has come to rest over its target (PlateDrag).
inline constexpr ControllerCall kPlateEmptied[] = {
    {&G::ChowinBool, S::Chowin, E::VegiesPlacement},
    {&G::Chowin1Bool, S::Chowin1, E::VegiesPlacement},
    {&G::TomatoSauce, S::TomatSoup, E::VegiesPlacement, "scha"},
    {&G::DryChicken, S::DryChilieChicken, E::VegiesPlacement},
    {&G::DumplingBool, S::DumplingScene, E::VegiesPlacement},
    {&G::CongeeBool, S::CongeeBoiling, E::VegiesPlacement},
};

// A pouring container has poured and been put away (PouringUsingBowl).
inline constexpr ControllerCall kPourFinished[] = {
    {&G::ChowinBool, S::Chowin, E::ContainerPlaced},
    {&G::Chowin1Bool, S::Chowin1, E::ContainerPlaced},
    {&G::TomatoSauce, S::TomatSoup, E::ContainerPlaced},
    {&G::DryChicken, S::DryChilieChicken, E::ContainerPlaced},
    {&G::DumplingBool, S::DumplingScene, E::ContainerPlaced},
    {&G::CongeeBool, S::CongeeBoiling, E::ContainerPlaced},
};

// The burner has faded in (StoveBtn). The dumpling scene has no stove step.
// clang-format off
inline constexpr ControllerCall kStoveLit[] = {
    {&G::ChowinBool, S::Chowin, E::Container},
    {&G::Chowin1Bool, S::Chowin1, E::Container},
    {&G::TomatoSauce, S::TomatSoup, E::Container},
    {&G::DryChicken, S::DryChilieChicken, E::Container},
    {&G::CongeeBool, S::CongeeBoiling, E::Container},
};
// clang-format on

// Stirring contacts (colider): a spoon dipped into the drop zone, a roll or a stir finished.
inline constexpr ControllerCall kSpoonDipped[] = {
    {&G::ChowinBool, S::Chowin, E::CallingSpoonActivity},
    {&G::Chowin1Bool, S::Chowin1, E::CallingSpoonActivity},
    {&G::TomatoSauce, S::TomatSoup, E::CallingSpoonActivity},
};
inline constexpr ControllerCall kRollFinished[] = {
    {&G::Chowin1Bool, S::Chowin1, E::ContainerPlaced},
    {&G::TomatoSauce, S::TomatSoup, E::ContainerPlaced},
    {&G::DryChicken, S::DryChilieChicken, E::ContainerPlaced},
    {&G::DumplingBool, S::DumplingScene, E::ContainerPlaced},
};
inline constexpr ControllerCall kStirFinished[] = {
    {&G::Chowin1Bool, S::Chowin1, E::ContainerPlaced},
    {&G::TomatoSauce, S::TomatSoup, E::ContainerPlaced},
    {&G::DryChicken, S::DryChilieChicken, E::ContainerPlaced},
    {&G::DumplingBool, S::DumplingScene, E::ContainerPlaced},
    {&G::CongeeBool, S::CongeeBoiling, E::ContainerPlaced},
};

}  // namespace controller_calls
}  // namespace ws
