/*
 * Walks a table of calls and makes those whose flag is set, on the controller the registry has for
 * that flag. The registry hands out plain components, so a cast decides whether one can answer the
 * entry. A call nobody can answer is logged and skipped, and the rest of the table still runs.
 * StageToCall does a similar lookup for the preparation stage, which has no flag.
 */
#include "game/interaction/controller_calls.h"

#include <array>
#include <cassert>
#include <string>

#include "game/interaction/controllers.h"
#include "platform/engine/component.h"
#include "platform/engine/world.h"

namespace ws {

// The names stand in the order of ControllerEntry and are indexed by its value, so a new entry
// needs its name at the same place.
std::string_view EntryName(ControllerEntry entry) {
    static constexpr std::array<std::string_view, 5> names = {
        "ContainerPlaced", "Container", "VegiesPlacement", "CallingSpoonActivity", "ShopingComplete"};
    return names[static_cast<size_t>(entry)];
}

PrepStageController* StageToCall(World& world, std::string_view entry) {
    PrepStageController* stage = ControllerRegistry::RunningStage();
    if (!stage) world.log().Error("no running vegieScene to call " + std::string(entry) + " on; the step is lost");
    return stage;
}

void CallControllers(World& world, std::span<const ControllerCall> calls, GameObject* placed) {
    for (const ControllerCall& call : calls) {
        // Read as each call comes up: a controller may change the flags in its answer.
        if (call.flag && !(GameManager::Instance().*call.flag)) continue;
        if (call.note) world.log().Debug(call.note);
        // An entry without a flag uses the shop's binding: kShopItemLanded reaches the shop even
        // while shopScene is false.
        const DishFlag flag = call.flag ? call.flag : &GameManager::shopScene;
        Component* running = ControllerRegistry::Running(flag);
        // With nothing running both casts give null, so a missing controller and one of the wrong
        // kind end in the same error below.
        auto* dish = dynamic_cast<DishController*>(running);
        auto* shop = dynamic_cast<ShopController*>(running);
        // This test is what lets the switch use dish without checking it again.
        const bool answers = call.entry == ControllerEntry::ShopingComplete ? shop != nullptr : dish != nullptr;
        if (!answers) {
            world.log().Error("no running " + std::string(ControllerRegistry::Name(flag)) + " to call " +
                              std::string(EntryName(call.entry)) + " on; the step is lost");
            continue;
        }
        switch (call.entry) {
            case ControllerEntry::ContainerPlaced:
                dish->ContainerPlaced();
                break;
            case ControllerEntry::Container:
                dish->Container();
                break;
            case ControllerEntry::VegiesPlacement:
                dish->VegiesPlacement();
                break;
            case ControllerEntry::CallingSpoonActivity:
                dish->CallingSpoonActivity();
                break;
            case ControllerEntry::ShopingComplete:
                // A build with asserts stops here on a missing object; one without them leaves the
                // call out.
                assert(placed && "a landing hands its object to the shop");
                if (placed) shop->ShopingComplete(*placed);
                break;
        }
    }
}

}  // namespace ws
