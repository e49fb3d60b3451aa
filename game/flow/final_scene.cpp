/*
 * Walks the player through a fixed cycle of dishes from the scene catalogue, taking the finished
 * dish from the GameManager. CycleIndex turns a dish number into a position, which picks the
 * picture and, one step on, the next dish. The next button stores that dish in both scene numbers
 * before it loads the loading scene.
 */
#include "game/flow/final_scene.h"

#include <string>

#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/render/ui/button.h"

namespace ws {

void FinalScene::Describe(TypeInfo<FinalScene>& t) {
    t.Field("AllDishes", &FinalScene::AllDishes);
    t.Field("FinalBtn", &FinalScene::FinalBtn);
    t.Method("NextBtnCAlling", &FinalScene::NextBtnCAlling);
    t.AfterLoad(&FinalScene::CheckRefs);
}

bool FinalScene::CheckRefs(LoadProblem& problem) {
    if (AllDishes.size() < scenes::kDishCycle.size()) {
        problem.path = "AllDishes";
        problem.message = "needs a picture for each of the " + std::to_string(scenes::kDishCycle.size()) +
                          " dishes of the cycle, has " + std::to_string(AllDishes.size());
        return false;
    }
    // Pictures beyond the cycle's length are allowed but must be set as well.
    for (size_t i = 0; i < AllDishes.size(); ++i) {
        if (AllDishes[i]) continue;
        problem.path = "AllDishes/" + std::to_string(i);
        problem.message = "expected a dish picture";
        return false;
    }
    if (!FinalBtn || !FinalBtn->GetComponent<ui::Button>()) {
        problem.path = "FinalBtn";
        problem.message = "expected the next button, an object with a Button";
        return false;
    }
    return true;
}

std::optional<size_t> FinalScene::CycleIndex(int dish) {
    for (size_t i = 0; i < scenes::kDishCycle.size(); ++i)
        if (scenes::kDishCycle[i] == dish) return i;
    return std::nullopt;
}

std::optional<int> FinalScene::NextDish(int dish) {
    const std::optional<size_t> i = CycleIndex(dish);
    if (!i) return std::nullopt;
    // The remainder closes the ring: dish 8 is at 4, and (4 + 1) % 5 = 0 leads back to dish 3.
    return scenes::kDishCycle[(*i + 1) % scenes::kDishCycle.size()];
}

void FinalScene::ShowPicture(size_t index) {
    if (index < AllDishes.size() && AllDishes[index]) AllDishes[index]->SetActive(true);
}

void FinalScene::OnFirstFrame() {
    if (const auto i = CycleIndex(GameManager::Instance().sceneNumber2)) ShowPicture(*i);
}

void FinalScene::NextBtnCAlling() {
    // A disabled button ignores presses: the player leaves once.
    if (FinalBtn)
        if (auto* button = FinalBtn->GetComponent<ui::Button>()) button->SetEnabled(false);
    GameManager& game = GameManager::Instance();
    // Kept before sceneNumber2 is overwritten, for the picture lookup below still needs the old
    // dish.
    const int dish = game.sceneNumber2;
    // NextDish has a value just when CycleIndex does, so the index below can be dereferenced
    // unchecked.
    if (const auto next = NextDish(dish)) {
        game.sceneNumber = *next;
        game.sceneNumber2 = *next;
        ShowPicture(*CycleIndex(dish));  // the picture on show stays on show
    }
    world().scenes().LoadScene(scenes::kLoading);
}

}  // namespace ws
