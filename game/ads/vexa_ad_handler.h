#pragma once
// The façade the game's scenes show and hide ads through, without holding the ad manager. Each
// operation finds the manager (AdsManager::instance) or the app-open manager
// (AppOpenAdManager::Instance) and forwards; with none there, it does nothing. It reports nothing
// back: whether an ad shows is the manager's decision.
//
// The operations are class-wide. An empty VexaAdHandler component may sit in a scene so that
// authored controls (buttons, events) can call them by name: "init", "showBanner", "hideBanner",
// "ShowInterstitial", "ShowOpenAd", "showMREC", "hideMREC".

#include "platform/engine/component.h"

namespace ws {

template <class T>
struct TypeInfo;
class World;

class VexaAdHandler : public Component {
public:
    // Once per run (GameConstants::firstTimeCheck): Analytics::initialize(true), then the
    // manager's ShowBanner. `consent` is not used.
    static void init(World& world, bool consent);
    static void showBanner(World& world);        // ShowBanner
    static void hideBanner(World& world);        // HideBothBanners
    static void ShowInterstitial(World& world);  // showWaitInterstitial
    static void ShowOpenAd(World& world);        // the app-open manager's ShowAppOpenAd
    static void showMREC(World& world);          // ShowMediumBanner() at bottom left, then HideBanner1
    static void hideMREC(World& world);          // HideMediumBannerEvent, then Show_SmallBanner1

    static void Describe(TypeInfo<VexaAdHandler>& t);

private:
    // The by-name entry points of the empty component.
    void InitByName() { init(world(), false); }
    void ShowBannerByName() { showBanner(world()); }
    void HideBannerByName() { hideBanner(world()); }
    void ShowInterstitialByName() { ShowInterstitial(world()); }
    void ShowOpenAdByName() { ShowOpenAd(world()); }
    void ShowMrecByName() { showMREC(world()); }
    void HideMrecByName() { hideMREC(world()); }
};

}  // namespace ws
