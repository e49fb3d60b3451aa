#pragma once
// The two loading screens, each a value of the rules every loading pass follows:
//
// - LoadingScene, in the loading scene (number 10) every numbered scene change passes through:
//   it asks for an interstitial on every pass but the first after the main menu, then loads the
//   scene the shared state names (GameManager::sceneNumber). One pass takes 4.75 s of game time,
//   ads or not.
// - LoadingScene2, the in-scene overlay a dish's controller switches on between two stages: it
//   always asks for an interstitial (it ignores Adbool) and switches itself off when the bar is
//   full; it loads nothing. Each activation starts again from 0.

#include "game/flow/loading_pass.h"

namespace ws {

inline constexpr LoadingRules kLoadingSceneRules{.secondPartSeconds = 0.75f,
                                                 .interstitialEveryPass = false,
                                                 .atFull = LoadingRules::AtFull::LoadStoredScene};
inline constexpr LoadingRules kLoadingOverlayRules{.secondPartSeconds = 0.8f,
                                                   .interstitialEveryPass = true,
                                                   .atFull = LoadingRules::AtFull::Deactivate};

// A loading screen's component type: the pass with its rules and the pass's scene data.
template <class Self, const LoadingRules& Rules>
class LoadingScreen : public LoadingPass {
public:
    static void Describe(TypeInfo<Self>& t) { DescribePass(t); }

protected:
    LoadingScreen() : LoadingPass(Rules) {}
};

class LoadingScene final : public LoadingScreen<LoadingScene, kLoadingSceneRules> {};
class LoadingScene2 final : public LoadingScreen<LoadingScene2, kLoadingOverlayRules> {};

}  // namespace ws
