#pragma once
// What the loading scene and the in-scene loading overlay share: each time the object becomes
// active, the bar fills from 0 to 0.9 over 4 s with the medium rectangle up (and the loading sign
// while the device is online), then the rectangle goes, the screen decides on an interstitial, and
// the bar fills the rest of the way. What happens at full is the screen's own.

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/tween.h"
#include "platform/render/ui/image.h"

namespace ws {

template <class T>
struct TypeInfo;
struct LoadProblem;

class LoadingPass : public Component {
public:
    static constexpr float kFirstPart = 0.9f;
    static constexpr float kFirstPartSeconds = 4;

    // --- scene data ---
    Ref<ui::Image> fillBar;  // a filled image; its fill runs 0..1
    Ref<ui::Image> loading;  // the loading sign, disabled in scene data

    static void Describe(TypeInfo<LoadingPass>& t);

    void OnEnable() override;
    void OnDisable() override;

protected:
    // How long the bar takes from the first part to full.
    virtual float SecondPartSeconds() const = 0;
    // When the first part is full and the rectangle is gone: ask for an interstitial, or not.
    virtual void OnFirstPartFull() = 0;
    virtual void OnFull() = 0;

    bool CheckBar(LoadProblem& problem);

private:
    void FirstPartFull();
    Tween fill_;
};

}  // namespace ws
