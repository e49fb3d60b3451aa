#pragma once
// The in-scene loading overlay: a panel a dish's controller switches on between two stages. It
// runs the loading scene's bar and ads, always asks for an interstitial (it ignores Adbool), and
// switches itself off when the bar is full; it loads nothing. Each activation starts again from 0.

#include "game/flow/loading_pass.h"

namespace ws {

class LoadingScene2 : public LoadingPass {
public:
    static constexpr float kSecondPartSeconds = 0.8f;

    static void Describe(TypeInfo<LoadingScene2>& t);

protected:
    float SecondPartSeconds() const override { return kSecondPartSeconds; }
    void OnFirstPartFull() override;
    void OnFull() override;
};

}  // namespace ws
