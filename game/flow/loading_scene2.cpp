/*
 * Fills in the loading pass's two hooks for the overlay: the first asks for an interstitial, the
 * second hides its own object and leaves the scene loaded.
 */
#include "game/flow/loading_scene2.h"

#include "game/ads/vexa_ad_handler.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"

namespace ws {

void LoadingScene2::Describe(TypeInfo<LoadingScene2>& t) {
    t.Inherit<LoadingPass>();
    t.AfterLoad(&LoadingScene2::CheckBar);
}

void LoadingScene2::OnFirstPartFull() { VexaAdHandler::ShowInterstitial(world()); }

void LoadingScene2::OnFull() { gameObject().SetActive(false); }

}  // namespace ws
