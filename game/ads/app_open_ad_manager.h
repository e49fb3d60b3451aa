#pragma once
// The app-open ad: loaded when the primary network is up, shown at start-up (through the façade)
// and on each return to the foreground, unless the game went to the background for a full-screen
// ad of its own (AdShowing), this one included. Keyboard focus going elsewhere is no background. While it is up it hides the banners and the medium rectangle that
// were shown, and brings them back when it closes (display marks 5 → 3 → 5).
//
// Network answers may come on the network's thread; everything here runs on the main thread.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "game/ads/ad_handler.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/services/ads/primary_ad_network.h"

namespace ws {

template <class T>
struct TypeInfo;

class AppOpenAdManager : public Component {
public:
    using LocalClock = std::chrono::system_clock;
    static constexpr std::chrono::hours kLifetime{4};

    static Ref<AppOpenAdManager> Instance;
    // The local clock the expiry is measured on; tests may set their own.
    static std::function<LocalClock::time_point()> localNow;

    // --- scene data ---
    std::string _adUnitId;   // the app-open unit of the primary network
    Ref<AdHandler> handler;  // the ad manager; the live one is used when unset

    // A full-screen ad of ours is up (an interstitial, a rewarded ad, or this app-open ad itself):
    // no app-open ad at the next resume, which is the one its closing brings.
    bool AdShowing = false;

    static void Describe(TypeInfo<AppOpenAdManager>& t);
    static void ResetForNewRun();

    void OnCreate() override;
    void OnAppPause(bool paused) override;

    void LoadAppOpenAd();
    // Shows the held ad now, hiding the visible banners; the expiry is not checked here.
    virtual void ShowAppOpenAd();
    // Held, showable, and younger than its lifetime.
    bool IsAdAvailable() const;

private:
    AdHandler* Handler() const;
    void Subscribe(AppOpenAd& ad);
    void RestoreBanners();

    std::shared_ptr<AppOpenAd> appOpenAd;
    LocalClock::time_point _expireTime{};
};

}  // namespace ws
