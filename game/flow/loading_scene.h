#pragma once
// The loading scene (number 10) every numbered scene change passes through: it fills its bar with
// the medium rectangle up, asks for an interstitial on every pass but the first after the main
// menu, and then loads the scene the shared state names (GameManager::sceneNumber). One pass takes
// 4.75 s of game time, ads or not.

#include "game/flow/loading_pass.h"

namespace ws {

class LoadingScene : public LoadingPass {
public:
    static constexpr float kSecondPartSeconds = 0.75f;

    static void Describe(TypeInfo<LoadingScene>& t);

    void OnEnable() override;

protected:
    float SecondPartSeconds() const override { return kSecondPartSeconds; }
    void OnFirstPartFull() override;
    void OnFull() override;
};

}  // namespace ws
