#pragma once
// What every dish scene controller shares: on its first frame it registers itself and raises its
// dish flag; it counts the calls of the interaction components (`counter` for containers and the
// stove, `Counter2` for emptied plates) and runs the rows of its step table that the new value
// selects. A dish writes one table, in play order, each row with its step number in the recipe:
//
//   const DishStep<Chowin> Chowin::kSteps[] = {
//       {0, Start(),        &Chowin::Intro},
//       {1, Placed(1),      &Chowin::FlourPoured},
//       {3, SpoonDipped(),  &Chowin::StirDough},
//       {5, EveryFrame(),   &Chowin::MachineButton},
//       {7, Called("Stove_Call_In"), &Chowin::Stove_Call_In},
//       {10, Emptied(1),    &Chowin::NoodlesTipped},
//       {10, Sorted(1),     &Chowin::NoodlesRaised},
//       ...
//   };
//
// A row runs a plain step or starts a "then" chain (a step returning Routine). A value without a
// row only counts. Nothing checks the order of the calls: an extra call shifts every later step,
// as the players of the dish would see it.

#include <span>

#include "game/interaction/controllers.h"
#include "game/scenes/kitchen_controller.h"
#include "game/state/game_manager.h"
#include "platform/engine/type_registry.h"

namespace ws {

// What runs a row: an entry point with the counter value after its increment, one of the delayed
// calls after an emptied plate (with Counter2 as it is when the call fires), the first frame,
// every frame, or a delayed call by the row's own name.
enum class StepTrigger : uint8_t { Start, Placed, Switched, Emptied, Sorted, Settled, Dipped, EveryFrame, Called };

struct StepWhen {
    static constexpr int kAny = -1;
    StepTrigger trigger;
    int value = kAny;
    const char* name = nullptr;  // Called: the method name the delayed call uses
};

constexpr StepWhen Start() { return {StepTrigger::Start}; }
constexpr StepWhen Placed(int counter) { return {StepTrigger::Placed, counter}; }      // ContainerPlaced
constexpr StepWhen Switched(int counter) { return {StepTrigger::Switched, counter}; }  // Container
constexpr StepWhen Emptied(int placements) { return {StepTrigger::Emptied, placements}; }  // VegiesPlacement
constexpr StepWhen Sorted(int placements) { return {StepTrigger::Sorted, placements}; }    // "changeSortingOrder"
constexpr StepWhen Settled(int placements) { return {StepTrigger::Settled, placements}; }  // "VegiePlaced"
// CallingSpoonActivity; with a value, only at that placement count.
constexpr StepWhen SpoonDipped(int placements = StepWhen::kAny) { return {StepTrigger::Dipped, placements}; }
constexpr StepWhen EveryFrame() { return {StepTrigger::EveryFrame}; }
constexpr StepWhen Called(const char* method) { return {StepTrigger::Called, StepWhen::kAny, method}; }

template <class D>
struct DishStep {
    int number;  // the step's number in the recipe
    StepWhen when;
    void (D::*act)() = nullptr;
    Routine (D::*chain)() = nullptr;

    constexpr DishStep(int n, StepWhen w, void (D::*a)()) : number(n), when(w), act(a) {}
    constexpr DishStep(int n, StepWhen w, Routine (D::*c)()) : number(n), when(w), chain(c) {}
};

// The debug lines some dishes write on every call of an entry point, before the counter is read.
struct EntryLines {
    const char* placed = nullptr;     // ContainerPlaced
    const char* container = nullptr;  // Container
    const char* emptied = nullptr;    // VegiesPlacement
};

class DishScene : public KitchenController, public DishController {
public:
    static constexpr float kSortingOrderDelay = 0.2f;
    static constexpr float kVegiePlacedDelay = 0.5f;

    // --- scene data shared by every dish (Indicator, the hint, comes from KitchenController) ---
    ObjectRef ColliderToBeActive;  // the drop zone, offered again at each step that fills it
    ObjectRef finalBtn;            // inactive until the dish is done

    void ContainerPlaced() final;
    void Container() final;
    void VegiesPlacement() final;
    void CallingSpoonActivity() final;

    // Called by name 0.2 s and 0.5 s after each emptied plate; they read Counter2 when they fire.
    void changeSortingOrder();
    void VegiePlaced();

    void OnFirstFrame() override;

    int steps() const { return counter; }
    int placements() const { return Counter2; }

protected:
    DishScene(bool GameManager::*dishFlag, EntryLines lines = {}) : dishFlag_(dishFlag), lines_(lines) {}

    virtual void Register() = 0;  // stores the controller in its class's class-wide instance
    // Runs the rows of the dish's table that `when` selects.
    virtual void RunSteps(StepTrigger trigger, int value) = 0;
    void RunEveryFrame() override { RunSteps(StepTrigger::EveryFrame, 0); }

    // --- for the steps ---
    void OfferDropZone();
    void CloseDropZone();
    // Calls `initialised` on the container and opens the drop zone: "offer the jug".
    void Offer(GameObject& container);
    void ShowFinalButton();

private:
    bool GameManager::*dishFlag_;
    EntryLines lines_;
    int counter = 0;
    int Counter2 = 0;
};

// The table-driven part, written once for every dish class D: D declares
//   static std::span<const DishStep<D>> Steps();
template <class D>
class Dish : public DishScene {
protected:
    using DishScene::DishScene;

    // The skeleton's fields and named methods under the names a dish's scene data uses, and the
    // table's rows called by name.
    template <class T>
    static void DescribeSkeleton(TypeInfo<T>& t, const char* hint = "Indicator", const char* finalButton = "finalBtn") {
        t.Field(hint, &KitchenController::Indicator).template Needs<HintPointer>("the hint pointer");
        t.Field("ColliderToBeActive", &DishScene::ColliderToBeActive).Required("the drop zone");
        t.Field(finalButton, &DishScene::finalBtn).Required("the final button");
        t.Method("changeSortingOrder", &DishScene::changeSortingOrder);
        t.Method("VegiePlaced", &DishScene::VegiePlaced);
        for (const DishStep<D>& step : D::Steps()) {
            if (step.when.trigger != StepTrigger::Called) continue;
            if (step.act) t.Method(step.when.name, step.act);
            else t.Method(step.when.name, step.chain);
        }
    }

    void Register() final { D::instance = static_cast<D*>(this); }

    void RunSteps(StepTrigger trigger, int value) final {
        D& self = static_cast<D&>(*this);
        for (const DishStep<D>& step : D::Steps()) {
            if (step.when.trigger != trigger) continue;
            if (step.when.value != StepWhen::kAny && step.when.value != value) continue;
            if (step.act) (self.*step.act)();
            else StartRoutine((self.*step.chain)());
        }
    }
};

}  // namespace ws
