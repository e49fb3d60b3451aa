#include "game/flow/loading_scene.h"

#include "game/ads/vexa_ad_handler.h"
#include "game/state/game_manager.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

void LoadingScene::Describe(TypeInfo<LoadingScene>& t) {
    t.Inherit<LoadingPass>();
    t.AfterLoad(&LoadingScene::CheckBar);
}

void LoadingScene::OnEnable() {
    LoadingPass::OnEnable();
    world().scenes().Prefetch(GameManager::Instance().sceneNumber);  // made ready while the bar fills
}

void LoadingScene::OnFirstPartFull() {
    // The main menu clears Adbool before it comes here, so its first pass shows nothing.
    GameManager& game = GameManager::Instance();
    if (game.Adbool) VexaAdHandler::ShowInterstitial(world());
    else game.Adbool = true;
}

void LoadingScene::OnFull() { world().scenes().LoadScene(GameManager::Instance().sceneNumber); }

}  // namespace ws
