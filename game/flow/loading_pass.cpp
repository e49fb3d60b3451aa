/*
 * Chains two linear bar fills by their completion callbacks: OnEnable starts the first,
 * FirstPartFull the second, and Full ends the pass. With the default rules this takes 4 + 0.75 =
 * 4.75 s. One tween handle holds whichever fill is running, so a single Kill stops the pass.
 */
#include "game/flow/loading_pass.h"

#include "game/ads/vexa_ad_handler.h"
#include "game/state/game_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/services.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
// A platform without the service counts as offline.
bool Online(World& world) {
    ReachabilityService* reachability = world.Service<ReachabilityService>();
    return reachability && reachability->Current() != Reachability::NotReachable;
}
}  // namespace

bool LoadingPass::CheckBar(LoadProblem& problem) {
    if (!fillBar) {
        problem.path = "fillBar";
        problem.message = "expected the progress image the loading bar fills";
        return false;
    }
    if (fillBar->type != ui::ImageType::Filled) {
        problem.path = "fillBar";
        problem.message = "the progress image must be of type \"Filled\"";
        return false;
    }
    return true;
}

void LoadingPass::OnEnable() {
    // A new activation starts a whole new pass, even over one still running.
    fill_.Kill();
    if (rules_.atFull == LoadingRules::AtFull::LoadStoredScene)
        world().scenes().Prefetch(GameManager::Instance().sceneNumber);  // made ready while the bar fills
    if (loading) loading->SetEnabled(Online(world()));
    if (!fillBar) return;
    fillBar->SetFillAmount(0);
    fill_ = ui::FillTo(*fillBar, kFirstPart, kFirstPartSeconds).SetEase(Ease::Linear).OnComplete([this] {
        FirstPartFull();
    });
    VexaAdHandler::showMREC(world());
}

// The callbacks capture this and would otherwise go on to ads and scene loads for an inactive
// object.
void LoadingPass::OnDisable() { fill_.Kill(); }

void LoadingPass::FirstPartFull() {
    if (loading) loading->SetEnabled(false);
    VexaAdHandler::hideMREC(world());
    GameManager& game = GameManager::Instance();
    // Nothing here clears Adbool, so once it is set, later passes keep asking until other code
    // clears it.
    if (rules_.interstitialEveryPass || game.Adbool)
        VexaAdHandler::ShowInterstitial(world());
    else
        game.Adbool = true;
    if (!fillBar) return;
    // The rest of the bar does not wait for the interstitial to close.
    fill_ = ui::FillTo(*fillBar, 1, rules_.secondPartSeconds).SetEase(Ease::Linear).OnComplete([this] {
        Full();
    });
}

// The scene number is read again here, so a change made while the bar filled decides what is
// loaded, whatever was prefetched.
void LoadingPass::Full() {
    if (rules_.atFull == LoadingRules::AtFull::Deactivate)
        gameObject().SetActive(false);
    else
        world().scenes().LoadScene(GameManager::Instance().sceneNumber);
}

}  // namespace ws
