#include "game/flow/loading_pass.h"

#include "game/ads/vexa_ad_handler.h"
#include "platform/engine/services.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
bool Online(World& world) {
    ReachabilityService* reachability = world.Service<ReachabilityService>();
    return reachability && reachability->Current() != Reachability::NotReachable;
}
}  // namespace

void LoadingPass::Describe(TypeInfo<LoadingPass>& t) {
    t.Field("fillBar", &LoadingPass::fillBar);
    t.Field("loading", &LoadingPass::loading);
}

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
    if (loading) loading->SetEnabled(Online(world()));
    if (!fillBar) return;
    fillBar->SetFillAmount(0);
    fill_ = ui::FillTo(*fillBar, kFirstPart, kFirstPartSeconds).SetEase(Ease::Linear).OnComplete([this] {
        FirstPartFull();
    });
    VexaAdHandler::showMREC(world());
}

void LoadingPass::OnDisable() { fill_.Kill(); }

void LoadingPass::FirstPartFull() {
    if (loading) loading->SetEnabled(false);
    VexaAdHandler::hideMREC(world());
    OnFirstPartFull();
    if (!fillBar) return;
    // The rest of the bar does not wait for the interstitial to close.
    fill_ = ui::FillTo(*fillBar, 1, SecondPartSeconds()).SetEase(Ease::Linear).OnComplete([this] { OnFull(); });
}

}  // namespace ws
