#pragma once
// The wait overlay before an interstitial (the ad manager's `Loading` object). The manager raises
// it when an interstitial can be shown; half a second of real time later it hides itself, and
// hiding it, for whatever reason, shows the interstitial. Keep it inactive in scene data: its
// deactivation is what shows the ad.
//
// In its own namespace: the loading screens of the game flow already use the name LoadingScreen
// for their shared bar.

#include "game/ads/ad_handler.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ws {
template <class T>
struct TypeInfo;
}  // namespace ws

namespace ws::ads {

class LoadingScreen : public Component {
public:
    static constexpr double kWaitRealSeconds = 0.5;

    Ref<AdHandler> aDs;  // scene data: the ad manager whose interstitial is shown

    static void Describe(TypeInfo<LoadingScreen>& t);
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine HideAfterWait();
};

}  // namespace ws::ads
