/*
 * Turns calls from the interaction components into runs of the dish's step table. Container calls
 * and plate calls advance separate counters, and the new value picks the rows; the spoon and the
 * delayed calls only read the plate count.
 */
#include "game/scenes/dish_scene.h"

#include "game/interaction/step_actions.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace ws {

void DishScene::OnFirstFrame() {
    Register();
    GameManager::Instance().*dishFlag_ = true;
    // Start rows carry kAny, so the 0 is not compared.
    RunSteps(StepTrigger::Start, 0);
}

void DishScene::ContainerPlaced() {
    if (lines_.placed) world().log().Debug(lines_.placed, &gameObject());
    ++counter;
    RunSteps(StepTrigger::Placed, counter);
}

void DishScene::Container() {
    if (lines_.container) world().log().Debug(lines_.container, &gameObject());
    ++counter;
    RunSteps(StepTrigger::Switched, counter);
}

// If a second plate empties 0.3 s after the first, the first plate's VegiePlaced, due at 0.5 s,
// finds Counter2 at 2 and selects Settled(2), so Settled(1) is skipped.
void DishScene::VegiesPlacement() {
    if (lines_.emptied) world().log().Debug(lines_.emptied, &gameObject());
    ++Counter2;
    RunSteps(StepTrigger::Emptied, Counter2);
    Invoke("changeSortingOrder", kSortingOrderDelay);
    Invoke("VegiePlaced", kVegiePlacedDelay);
}

// Counter2 is not raised here, so repeated dips select the same rows again.
void DishScene::CallingSpoonActivity() { RunSteps(StepTrigger::Dipped, Counter2); }

void DishScene::changeSortingOrder() { RunSteps(StepTrigger::Sorted, Counter2); }

void DishScene::VegiePlaced() { RunSteps(StepTrigger::Settled, Counter2); }

void DishScene::OfferDropZone() { ws::SetColliderEnabled(ColliderToBeActive.get(), true); }

void DishScene::CloseDropZone() { ws::SetColliderEnabled(ColliderToBeActive.get(), false); }

void DishScene::Offer(GameObject& container) {
    Initialise(container);
    OfferDropZone();
}

void DishScene::ShowFinalButton() {
    if (finalBtn) finalBtn->SetActive(true);
}

}  // namespace ws
