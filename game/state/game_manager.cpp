/*
 * Keeps the one GameManager in a function-local slot that Instance() fills on demand, with two
 * statics beside it that a reset must restore by hand.
 */
#include "game/state/game_manager.h"

#include <memory>

namespace ws {

namespace {
std::unique_ptr<GameManager>& Slot() {
    static std::unique_ptr<GameManager> instance;
    return instance;
}
}  // namespace

int GameManager::activeReward = 0;
bool GameConstants::firstTimeCheck = false;

GameManager& GameManager::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<GameManager>();
    return *slot;
}

void GameManager::ClearDishFlags() {
    ChowinBool = Chowin1Bool = TomatoSauce = DryChicken = DumplingBool = CongeeBool = shopScene = false;
}

void GameManager::ResetForNewRun() {
    // References kept from an earlier Instance() call dangle from here on.
    Slot().reset();
    activeReward = 0;
    GameConstants::firstTimeCheck = false;
}

}  // namespace ws
