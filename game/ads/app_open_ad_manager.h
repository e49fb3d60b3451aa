#pragma once
// The app-open ad manager, as the rest of the game reaches it: its class-wide `Instance` (set
// when it is created, never cleared), the AdShowing mark the ad manager sets, and ShowAppOpenAd.
// Loading, expiry and the resume rule come with its own work, which fills in this class.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ws {

class AppOpenAdManager : public Component {
public:
    static Ref<AppOpenAdManager> Instance;

    std::string _adUnitId;   // scene data: the app-open unit of the primary network
    bool AdShowing = false;  // a full-screen ad of ours is up: no app-open ad at the next resume

    static void ResetForNewRun();

    // Shows the held ad now, hiding the visible banners.
    virtual void ShowAppOpenAd() = 0;
};

}  // namespace ws
