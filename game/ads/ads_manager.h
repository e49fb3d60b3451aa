#pragma once
// The ad manager: the one implementation of AdHandler, on an object that survives scene loads.
//
// What is here is what the rest of the game already reaches it by: the class-wide debug-log
// switch, the accessor `instance`, and the banner operations the façade forwards to. The formats,
// tiers and networks come with the manager's own work, which fills in this class (and makes it
// concrete and registered) without changing anything declared below.

#include "game/ads/ad_handler.h"
#include "platform/engine/handle.h"

namespace ws {

class World;

class AdsManager : public AdHandler {
public:
    // The gate of Logging: true = silent. False when the process starts; the manager sets it from
    // its DisableDebugLogs when it is created.
    static bool Logs;

    bool doubleBanner = false;  // scene data: the second small banner is used too

    // The live manager: the stored one, else the first AdsManager among the loaded scene objects,
    // which is then stored and kept across scene loads. Null while there is none.
    static AdsManager* instance(World& world);
    static void ResetForNewRun();

    void ShowBanner();       // first small banner, and the second with doubleBanner
    void HideBothBanners();  // likewise
    void HideBanner1();
    void HideBanner2();

protected:
    // For the manager's creation: the first one becomes the stored manager.
    static Ref<AdsManager> _instance;
};

}  // namespace ws
