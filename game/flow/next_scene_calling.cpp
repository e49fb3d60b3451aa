/*
 * Stores the chosen scene number in the shared GameManager and enters the loading scene, which
 * reads the number back to know where to go. SelectAscene stores, reports and clears at once and
 * leaves only the load to the delayed call.
 */
#include "game/flow/next_scene_calling.h"

#include <string>

#include "game/analytics/analytics.h"
#include "game/audio/sound_manager.h"
#include "game/flow/store_listing.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

void NextSceneCalling::Describe(TypeInfo<NextSceneCalling>& t) {
    t.Field("Analytic_Bool", &NextSceneCalling::Analytic_Bool);
    t.Method("SelectAscene", &NextSceneCalling::SelectAscene);
    t.Method("CAllingnextScene2", &NextSceneCalling::CAllingnextScene2);
    t.Method("ForSelectionScene", &NextSceneCalling::ForSelectionScene);
    t.Method("rate_us", &NextSceneCalling::rate_us);
}

void NextSceneCalling::OnFirstFrame() {
    if (Analytic_Bool) Analytics::LogGamePlay(world(), "Now_Open_" + world().scenes().activeSceneName());
}

void NextSceneCalling::SelectAscene(int temp) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayEffect(sound->hitPSEffect);
    GameManager& game = GameManager::Instance();
    game.sceneNumber = temp;
    // The active scene is still the one being left, since the load comes half a second later.
    Analytics::LogGamePlay(world(), "Scene_Compelte_" + world().scenes().activeSceneName());
    game.ClearDishFlags();
    // The delay runs in game time, so a time scale of 0 would hold the load back.
    Invoke("CAllingnextScene2", kLoadDelay);
}

void NextSceneCalling::CAllingnextScene2() { world().scenes().LoadScene(scenes::kLoading); }

// Records the choice in sceneNumber2 only; the loading scene's target, sceneNumber, is unchanged.
void NextSceneCalling::ForSelectionScene(int temp) { GameManager::Instance().sceneNumber2 = temp; }

void NextSceneCalling::rate_us() {
    world().log().Debug("rate", &gameObject());
    store_listing::Open(world());
}

}  // namespace ws
