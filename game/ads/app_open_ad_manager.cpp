/*
 * Holds at most one app-open ad together with the time it expires, and shows it on a return to the
 * foreground or when a caller asks. A load's answer hops to the main thread, where the ad is
 * stored, stamped and subscribed to; the ad's events make the same hop before they touch the
 * component. Showing moves the marks of visible banners from shown to hidden-for-app-open, and the
 * closed event starts the next load and moves those marks back.
 */
#include "game/ads/app_open_ad_manager.h"

#include <cassert>
#include <optional>
#include <utility>

#include "game/ads/ads_manager.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

Ref<AppOpenAdManager> AppOpenAdManager::Instance;
std::function<AppOpenAdManager::LocalClock::time_point()> AppOpenAdManager::localNow;

namespace {
// Stamping the expiry and checking it both read the time here, so a clock set in localNow governs
// the two together; with none set, the system clock answers.
AppOpenAdManager::LocalClock::time_point Now() {
    return AppOpenAdManager::localNow ? AppOpenAdManager::localNow() : AppOpenAdManager::LocalClock::now();
}
}  // namespace

void AppOpenAdManager::Describe(TypeInfo<AppOpenAdManager>& t) {
    t.Field("_adUnitId", &AppOpenAdManager::_adUnitId);
    t.Field("handler", &AppOpenAdManager::handler);
    t.Method("LoadAppOpenAd", &AppOpenAdManager::LoadAppOpenAd);
    t.Method("ShowAppOpenAd", &AppOpenAdManager::ShowAppOpenAd);
}

// Statics keep their values from one run to the next within a process, so the instance and any
// clock override are dropped here.
void AppOpenAdManager::ResetForNewRun() {
    Instance = nullptr;
    localNow = nullptr;
}

void AppOpenAdManager::OnCreate() {
    // The first live one stays the one the game reaches; a later copy does not take over.
    if (!Instance) Instance = this;
}

// The handler set in the scene wins while its handle resolves; otherwise the world's ads manager
// is looked up anew at each call. Callers test the result for null.
AdHandler* AppOpenAdManager::Handler() const {
    if (AdHandler* h = handler.get()) return h;
    return AdsManager::instance(world());
}

// The comparison is strict: an ad stamped at 10:00 with the four-hour lifetime is available at
// 13:59 and no longer at 14:00.
bool AppOpenAdManager::IsAdAvailable() const {
    return appOpenAd && appOpenAd->CanShowAd() && Now() < _expireTime;
}

// The held ad is destroyed before the new one is asked for, so IsAdAvailable is false from here
// until a load succeeds.
void AppOpenAdManager::LoadAppOpenAd() {
    assert(world().mainThread().IsMainThread());
    if (appOpenAd) {
        appOpenAd->Destroy();
        appOpenAd.reset();
    }
    world().log().Debug("Loading the app open ad.");
    PrimaryAdNetwork* network = world().Service<PrimaryAdNetwork>();
    if (!network) return;
    Ref<AppOpenAdManager> self(this);
    // The answer carries a handle, not a bare pointer, and resolves it only after the hop: a
    // component that is gone by then turns the answer into a no-op.
    network->LoadAppOpen(_adUnitId, {}, [network, self](std::shared_ptr<AppOpenAd> ad, std::optional<LoadAdError> error) {
        // On the network's thread: all of it waits for the main thread.
        network->RunOnMainThread([self, ad = std::move(ad), error = std::move(error)] {
            AppOpenAdManager* m = self.get();
            if (!m) return;
            // A missing ad and a reported error each count as failure, so the code below can use
            // the ad without a further test.
            if (!ad || error) {
                m->world().log().Error("app open ad failed to load an ad with error : " +
                                       (error ? error->ToString() : std::string()));
                return;
            }
            m->world().log().Debug("App open ad loaded with response : " + ad->GetResponseInfo().ToString());
            // The lifetime runs from the moment the answer is handled, not from the request:
            // handled at 09:00, the ad expires at 13:00.
            m->_expireTime = Now() + kLifetime;
            m->appOpenAd = ad;
            m->Subscribe(*ad);
        });
    });
}

void AppOpenAdManager::Subscribe(AppOpenAd& ad) {
    PrimaryAdNetwork* network = world().Service<PrimaryAdNetwork>();
    Ref<AppOpenAdManager> self(this);
    // Wraps an action so that it runs on the main thread with a live component, or not at all. The
    // handlers below capture the wrapper by copy, since this local is gone once Subscribe returns.
    auto onMain = [network, self](auto action) {
        network->RunOnMainThread([self, action = std::move(action)] {
            if (AppOpenAdManager* m = self.get()) action(*m);
        });
    };
    FullScreenAdEvents& events = ad.events();
    events.paid.Add([onMain](const AdValue& value) {
        // The value is copied into the action, which may run after the handler's reference has
        // ended.
        onMain([value](AppOpenAdManager& m) {
            m.world().log().Debug("App open ad paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".");
        });
    });
    events.impressionRecorded.Add([onMain] {
        onMain([](AppOpenAdManager& m) { m.world().log().Debug("App open ad recorded an impression."); });
    });
    events.clicked.Add([onMain] {
        onMain([](AppOpenAdManager& m) { m.world().log().Debug("App open ad was clicked."); });
    });
    events.fullScreenOpened.Add([onMain] {
        onMain([](AppOpenAdManager& m) { m.world().log().Debug("App open ad full screen content opened."); });
    });
    events.fullScreenClosed.Add([onMain] { onMain([](AppOpenAdManager& m) { m.RestoreBanners(); }); });
    events.fullScreenFailed.Add([onMain](const AdError& error) {
        onMain([error](AppOpenAdManager& m) {
            m.world().log().Error("App open ad failed to open full screen content with error : " + error.ToString());
            m.LoadAppOpenAd();
        });
    });
}

void AppOpenAdManager::ShowAppOpenAd() {
    assert(world().mainThread().IsMainThread());
    // This refusal has to come before the banners are touched: their marks are turned back when a
    // shown ad closes, so they may change only when a show follows.
    if (!appOpenAd || !appOpenAd->CanShowAd()) {
        world().log().Error("App open ad is not ready yet.");
        return;
    }
    Settings& settings = world().settings();
    if (AdHandler* h = Handler()) {
        // Only a mark that says shown is changed, here and for the two small banners, so one the
        // game has hidden itself does not come back at the close. A mark of 5 becomes 3 here; any
        // other value stays as it is.
        if (settings.GetInt(AdsManager::kShowMediumBanner) == AdsManager::kMarkShown) {
            h->HideMediumBannerEvent();
            settings.SetInt(AdsManager::kShowMediumBanner, AdsManager::kMarkHiddenForAppOpen);
        }
        if (settings.GetInt(AdsManager::kShowBanner1) == AdsManager::kMarkShown) {
            h->Hide_SmallBanner1Event();
            settings.SetInt(AdsManager::kShowBanner1, AdsManager::kMarkHiddenForAppOpen);
        }
        if (settings.GetInt(AdsManager::kShowBanner2) == AdsManager::kMarkShown) {
            h->Hide_SmallBanner2Event();
            settings.SetInt(AdsManager::kShowBanner2, AdsManager::kMarkHiddenForAppOpen);
        }
    }
    // Our own ad sends the app to the background too: its close is no return from outside.
    AdShowing = true;
    appOpenAd->Show();
}

void AppOpenAdManager::RestoreBanners() {
    LoadAppOpenAd();
    Settings& settings = world().settings();
    AdHandler* h = Handler();
    if (settings.GetInt(AdsManager::kShowMediumBanner) == AdsManager::kMarkHiddenForAppOpen) {
        const std::optional<AdPosition> anchor = AdPositionFromName(settings.GetString(AdsManager::kAdPosition));
        if (anchor && h) h->ShowMediumBanner(*anchor);
        settings.SetInt(AdsManager::kShowMediumBanner, AdsManager::kMarkShown);
    }
    if (settings.GetInt(AdsManager::kShowBanner1) == AdsManager::kMarkHiddenForAppOpen) {
        if (h) h->Show_SmallBanner1();
        settings.SetInt(AdsManager::kShowBanner1, AdsManager::kMarkShown);
    }
    if (settings.GetInt(AdsManager::kShowBanner2) == AdsManager::kMarkHiddenForAppOpen) {
        if (h) h->Show_SmallBanner2();
        settings.SetInt(AdsManager::kShowBanner2, AdsManager::kMarkShown);
    }
    world().log().Debug("App open ad full screen content closed.");
}

// Acts on the resume only. The flag is read and cleared together, so it holds back a single
// resume: the return from our own ad shows nothing, the next return from outside may. It must be
// cleared before ShowAppOpenAd, which sets it again for the ad it opens.
void AppOpenAdManager::OnAppPause(bool paused) {
    if (paused) return;
    const bool wasShowing = AdShowing;
    AdShowing = false;
    if (!wasShowing && IsAdAvailable()) ShowAppOpenAd();
}

}  // namespace ws
