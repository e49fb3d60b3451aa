/*
 * Schedules two independent delayed calls on the first frame, the ad at 4 s and the menu at 6 s,
 * so the menu does not wait for the ad.
 */
#include "game/flow/loading.h"

#include <string>

#include "game/ads/vexa_ad_handler.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

void Loading::Describe(TypeInfo<Loading>& t) {
    t.Method("ShowOpenAd", &Loading::ShowOpenAd);
    t.Method("ChangeScene", &Loading::ChangeScene);
    t.Method("StartWithoutOpenAd", &Loading::StartWithoutOpenAd);
}

void Loading::OnFirstFrame() {
    Invoke("ShowOpenAd", kOpenAdDelay);
    Invoke("ChangeScene", kMenuDelay);
    world().scenes().Prefetch(scenes::kMainMenu);  // made ready while the splash plays
}

void Loading::ShowOpenAd() { VexaAdHandler::ShowOpenAd(world()); }

void Loading::ChangeScene() { world().scenes().LoadScene(std::string(scenes::kMainMenu)); }

// The delay counts from this call, not from the first frame.
void Loading::StartWithoutOpenAd() { Invoke("ChangeScene", kMenuDelayWithoutAd); }

}  // namespace ws
