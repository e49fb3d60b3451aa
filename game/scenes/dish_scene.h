#pragma once
// What every dish scene controller shares: it registers itself and raises its dish flag on its
// first frame, counts the calls of the interaction components (`counter` for containers and the
// stove, `Counter2` for emptied plates) and runs the step its table lists for the new value.
//
// A dish writes its steps as tables, one per entry point, and nothing else:
//
//   static constexpr Step<Chowin> kPlaced[] = {{1, &Chowin::FlourPoured}, {2, &Chowin::WaterPoured}};
//   void PlacedStep(int value) override { RunStep(*this, kPlaced, value); }
//
// A value without an entry only counts. Nothing checks the order of the calls: an extra call
// shifts every later step, as the players of the dish would see it.

#include <span>

#include "game/interaction/dish_controller.h"
#include "game/state/game_manager.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/engine/type_registry.h"

namespace ws {

class ParticleSystem;

// One row of a step table: what to run when the counter reaches `value`.
template <class D>
struct Step {
    int value;
    void (D::*run)();
};

// Runs the row of `table` for `value`; false when there is none.
template <class D>
bool RunStep(D& self, std::span<const Step<D>> table, int value) {
    for (const Step<D>& step : table) {
        if (step.value != value) continue;
        (self.*step.run)();
        return true;
    }
    return false;
}

class DishScene : public Component, public DishController {
public:
    // Where the hint pointer waits when there is nothing to point at: outside the view.
    static constexpr Vec3 kHintParked{8, 8, 0};
    static constexpr float kSortingOrderDelay = 0.2f;
    static constexpr float kVegiePlacedDelay = 0.5f;

    // --- scene data shared by every dish ---
    ObjectRef Indicator;           // the hint pointer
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
    explicit DishScene(bool GameManager::*dishFlag) : dishFlag_(dishFlag) {}

    // The skeleton's fields and named methods, under the names a dish's scene data uses.
    template <class T>
    static void DescribeSkeleton(TypeInfo<T>& t, const char* hint = "Indicator", const char* dropZone = "ColliderToBeActive",
                                 const char* finalButton = "finalBtn") {
        t.Field(hint, &DishScene::Indicator);
        t.Field(dropZone, &DishScene::ColliderToBeActive);
        t.Field(finalButton, &DishScene::finalBtn);
        t.Method("changeSortingOrder", &DishScene::changeSortingOrder);
        t.Method("VegiePlaced", &DishScene::VegiePlaced);
    }

    // --- what each dish supplies ---
    virtual void Register() = 0;  // store this in the class-wide instance
    virtual void Intro() {}       // the first frame's chain
    virtual void PlacedStep(int /*counter*/) {}
    virtual void ContainerStep(int /*counter*/) {}
    virtual void PlacementStep(int /*Counter2*/) {}
    virtual void SortingOrderStep(int /*Counter2*/) {}
    virtual void VegiePlacedStep(int /*Counter2*/) {}
    virtual void SpoonStep() {}

    // --- for the steps ---
    // Highlights `temp` with the selection sparkle.
    void CallingPs(GameObject& temp);
    void PointHintAt(const GameObject& at);
    void ParkHint();
    void OfferDropZone();
    void ShowFinalButton();
    static void SetColliderEnabled(GameObject& object, bool enabled);
    static void PlayLoop(int clip);
    static void StopLoop();
    static void PlayTaskCue();

private:
    bool GameManager::*dishFlag_;
    int counter = 0;
    int Counter2 = 0;
};

}  // namespace ws
