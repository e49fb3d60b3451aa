#pragma once
// What the loading scene and the in-scene loading overlay share: each time the object becomes
// active, the bar fills from 0 to 0.9 over 4 s with the medium rectangle up (and the loading sign
// while the device is online), then the rectangle goes, the screen decides on an interstitial, and
// the bar fills the rest of the way. A screen says how it differs through its LoadingRules.

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/tween.h"
#include "platform/render/ui/image.h"

namespace ws {

template <class T>
struct TypeInfo;
struct LoadProblem;

struct LoadingRules {
    float secondPartSeconds = 0.75f;  // from the first part to full
    // True: every pass asks for an interstitial. False: GameManager::Adbool decides, and a pass
    // with it cleared (the first after the main menu) only sets it.
    bool interstitialEveryPass = false;
    enum class AtFull { LoadStoredScene, Deactivate };
    AtFull atFull = AtFull::LoadStoredScene;  // GameManager::sceneNumber, or switch itself off
};

class LoadingPass : public Component {
public:
    static constexpr float kFirstPart = 0.9f;
    static constexpr float kFirstPartSeconds = 4;

    // --- scene data ---
    Ref<ui::Image> fillBar;  // a filled image; its fill runs 0..1
    Ref<ui::Image> loading;  // the loading sign, disabled in scene data

    const LoadingRules& rules() const { return rules_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit LoadingPass(const LoadingRules& rules) : rules_(rules) {}

    template <class T>
    static void DescribePass(TypeInfo<T>& t) {
        t.Field("fillBar", &LoadingPass::fillBar);
        t.Field("loading", &LoadingPass::loading);
        t.AfterLoad(&T::CheckBar);
    }
    bool CheckBar(LoadProblem& problem);

private:
    void FirstPartFull();
    void Full();

    const LoadingRules& rules_;
    Tween fill_;
};

}  // namespace ws
