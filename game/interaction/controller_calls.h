#pragma once
// Which controllers an interaction component calls when its work is done, in which order and
// under which dish flag. Each table is tested flag by flag, in its order, and every controller
// whose flag is set is called; only the running scene's flag is normally set, so one call goes
// out. A step without a flag is always made (to the shop's controller).

#include <span>
#include <string_view>

#include "game/interaction/controller_registry.h"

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
    DishFlag flag;  // null: made whatever the flags say, to the shop
    ControllerEntry entry;
    const char* note = nullptr;  // a debug line written with the call
};

// Calls the controllers of `calls` whose flags are set. `placed` is the object handed to
// ShopingComplete; the tables that have that entry need it.
void CallControllers(World& world, std::span<const ControllerCall> calls, GameObject* placed = nullptr);

std::string_view EntryName(ControllerEntry entry);

// The running preparation stage, for the drags that report to it; without one, the lost step is
// logged (naming `entry`) and null returned.
PrepStageController* StageToCall(World& world, std::string_view entry);

namespace controller_calls {

using E = ControllerEntry;
using G = GameManager;

// A container or ingredient has hopped onto its target (IndItem).
inline constexpr ControllerCall kContainerLanded[] = {
    {&G::Chowin1Bool, E::ContainerPlaced},
    {&G::ChowinBool, E::ContainerPlaced},
    {&G::TomatoSauce, E::ContainerPlaced},
    {&G::DryChicken, E::ContainerPlaced},
    {&G::DumplingBool, E::ContainerPlaced},
    {&G::CongeeBool, E::ContainerPlaced},
    {&G::shopScene, E::ShopingComplete},
};

// A shop item has landed in the trolley (IndITem2): the shop is told whatever the flags say.
inline constexpr ControllerCall kShopItemLanded[] = {
    {nullptr, E::ShopingComplete},
};

// A plate has come to rest over its target (PlateDrag).
inline constexpr ControllerCall kPlateEmptied[] = {
    {&G::ChowinBool, E::VegiesPlacement},
    {&G::Chowin1Bool, E::VegiesPlacement},
    {&G::TomatoSauce, E::VegiesPlacement, "scha"},
    {&G::DryChicken, E::VegiesPlacement},
    {&G::DumplingBool, E::VegiesPlacement},
    {&G::CongeeBool, E::VegiesPlacement},
};

// A pouring container has poured and been put away (PouringUsingBowl).
inline constexpr ControllerCall kPourFinished[] = {
    {&G::ChowinBool, E::ContainerPlaced},
    {&G::Chowin1Bool, E::ContainerPlaced},
    {&G::TomatoSauce, E::ContainerPlaced},
    {&G::DryChicken, E::ContainerPlaced},
    {&G::DumplingBool, E::ContainerPlaced},
    {&G::CongeeBool, E::ContainerPlaced},
};

// The burner has faded in (StoveBtn). The dumpling scene has no stove step.
inline constexpr ControllerCall kStoveLit[] = {
    {&G::ChowinBool, E::Container},
    {&G::Chowin1Bool, E::Container},
    {&G::TomatoSauce, E::Container},
    {&G::DryChicken, E::Container},
    {&G::CongeeBool, E::Container},
};

// Stirring contacts (colider): a spoon dipped into the drop zone, a roll or a stir finished.
inline constexpr ControllerCall kSpoonDipped[] = {
    {&G::ChowinBool, E::CallingSpoonActivity},
    {&G::Chowin1Bool, E::CallingSpoonActivity},
    {&G::TomatoSauce, E::CallingSpoonActivity},
};
inline constexpr ControllerCall kRollFinished[] = {
    {&G::Chowin1Bool, E::ContainerPlaced},
    {&G::TomatoSauce, E::ContainerPlaced},
    {&G::DryChicken, E::ContainerPlaced},
    {&G::DumplingBool, E::ContainerPlaced},
};
inline constexpr ControllerCall kStirFinished[] = {
    {&G::Chowin1Bool, E::ContainerPlaced},
    {&G::TomatoSauce, E::ContainerPlaced},
    {&G::DryChicken, E::ContainerPlaced},
    {&G::DumplingBool, E::ContainerPlaced},
    {&G::CongeeBool, E::ContainerPlaced},
};

}  // namespace controller_calls
}  // namespace ws
