#include "game/ads/ads_manager.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <utility>

#include "game/ads/app_open_ad_manager.h"
#include "game/analytics/log_helper.h"
#include "game/analytics/logging.h"
#include "game/analytics/main_thread_call.h"
#include "platform/engine/game_object.h"
#include "platform/engine/services.h"
#include "platform/engine/world.h"
#include "platform/services/analytics/analytics.h"

namespace ws {

std::vector<std::pair<std::string, int>> EnumNames<AdPosition>::values() {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i <= static_cast<int>(AdPosition::Center); ++i)
        out.emplace_back(std::string(AdPositionName(static_cast<AdPosition>(i))), i);
    return out;
}

// --- fallback loader lists ---------------------------------------------------------------------

std::shared_ptr<const std::vector<LoaderList::Entry>> LoaderList::Snapshot() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void LoaderList::Add(AdsManager& target, Load load) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<std::vector<Entry>>(*entries_);
    next->push_back({Ref<AdsManager>(&target), load});
    entries_ = std::move(next);
}

void LoaderList::Remove(AdsManager& target, Load load) {
    std::lock_guard lock(mutex_);
    const Ref<AdsManager> ref(&target);
    for (size_t i = 0; i < entries_->size(); ++i) {
        const Entry& e = (*entries_)[i];
        if (e.target == ref && e.load == load) {
            auto next = std::make_shared<std::vector<Entry>>(*entries_);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            entries_ = std::move(next);
            return;
        }
    }
}

bool LoaderList::HasEntry() const { return !Snapshot()->empty(); }
size_t LoaderList::size() const { return Snapshot()->size(); }

void LoaderList::Invoke() const {
    for (const Entry& e : *Snapshot())
        if (AdsManager* target = e.target.get()) (target->*e.load)();
}

void LoaderList::Clear() {
    std::lock_guard lock(mutex_);
    entries_ = std::make_shared<const std::vector<Entry>>();
}

// --- class-wide state --------------------------------------------------------------------------

Ref<AdsManager> AdsManager::_instance;
bool AdsManager::isSmallBannerLoadedFirst = false;
bool AdsManager::isSmallBannerLoadedSecond = false;
bool AdsManager::isMediumBannerLoaded = false;
LoaderList AdsManager::Int_Ozmi;
bool AdsManager::Interstitial_HighEcpm = true;
bool AdsManager::OzmiAds = false;
LoaderList AdsManager::First_Small_Banner_Medium_Ecpm;
LoaderList AdsManager::First_Small_Banner_Low_Ecpm;
bool AdsManager::FirstBanner_Medium_Ecpm = true;
bool AdsManager::FirstBanner_Low_Ecpm = false;
LoaderList AdsManager::Second_Small_banner_Medium_Ecpm;
LoaderList AdsManager::Second_Small_banner_Low_Ecpm;
bool AdsManager::SecondBanner_Medium_Ecpm = true;
bool AdsManager::SecondBanner_Low_Ecpm = false;
LoaderList AdsManager::MediumbannerMediumEcpm;
LoaderList AdsManager::MediumbannerLowEcpm;
bool AdsManager::MediumBanner_Medium_Ecpm = true;
bool AdsManager::MediumBanner_Low_Ecpm = false;
AdHandler::RewardUserDelegate AdsManager::NotifyReward;
LoaderList AdsManager::RewardVideo_Ozmi;
bool AdsManager::RewardVideo_High_Ecpm = true;
bool AdsManager::OzmiRewarded = false;

void AdsManager::ResetForNewRun() {
    Logs = false;
    _instance = nullptr;
    isSmallBannerLoadedFirst = isSmallBannerLoadedSecond = isMediumBannerLoaded = false;
    for (LoaderList* list : {&Int_Ozmi, &First_Small_Banner_Medium_Ecpm, &First_Small_Banner_Low_Ecpm,
                             &Second_Small_banner_Medium_Ecpm, &Second_Small_banner_Low_Ecpm,
                             &MediumbannerMediumEcpm, &MediumbannerLowEcpm, &RewardVideo_Ozmi})
        list->Clear();
    Interstitial_HighEcpm = true;
    OzmiAds = false;
    FirstBanner_Medium_Ecpm = SecondBanner_Medium_Ecpm = MediumBanner_Medium_Ecpm = true;
    FirstBanner_Low_Ecpm = SecondBanner_Low_Ecpm = MediumBanner_Low_Ecpm = false;
    NotifyReward = nullptr;
    RewardVideo_High_Ecpm = true;
    OzmiRewarded = false;
}

// --- what a primary-network handler may use on the network's thread ----------------------------

namespace {

std::string Whole(double amount) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", amount);
    return buffer;
}

std::string Paid(const char* what, const AdValue& value) {
    return std::string(what) + " paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".";
}

}  // namespace

// The first stage runs here, on the network's thread: it may only log through the thread-safe
// gate and sender, and hand the rest to the main thread. Handlers capture handles, not `this`:
// they may outlive the manager.
struct AdsManager::Callbacks {
    World* world;
    PrimaryAdNetwork* network;
    Ref<AdsManager> self;

    void Event(std::string text) const { LogHelper::LogGAEvent(*world, text); }
    void Line(std::string text) const { Logging::Log(*world, text); }
    void ErrorLine(std::string text) const {
        World* w = world;
        analytics_detail::OnMainThread(*w, [w, text = std::move(text)] { w->log().Error(text); });
    }
    template <class F>
    void Defer(F stage) const {
        network->RunOnMainThread([self = self, stage = std::move(stage)]() mutable {
            if (AdsManager* manager = self.get()) {
                manager->AssertMainThread();
                stage(*manager);
            }
        });
    }
};

// --- the second network's listener -------------------------------------------------------------

class AdsManager::SecondNetworkListener final : public SecondNetworkInitListener,
                                                public SecondNetworkLoadListener,
                                                public SecondNetworkShowListener {
public:
    explicit SecondNetworkListener(AdsManager& manager) : manager_(&manager) {}

    void OnInitializationComplete() override {
        if (AdsManager* m = manager_.get()) m->OnSecondInitialized();
    }
    void OnInitializationFailed(SecondNetworkInitError error, const std::string& message) override {
        if (AdsManager* m = manager_.get()) m->OnSecondInitFailed(error, message);
    }
    void OnAdLoaded(const std::string& unitId) override {
        if (AdsManager* m = manager_.get()) m->OnSecondLoaded(unitId);
    }
    void OnAdFailedToLoad(const std::string& unitId, SecondNetworkLoadError error,
                          const std::string& message) override {
        if (AdsManager* m = manager_.get()) m->OnSecondLoadFailed(unitId, error, message);
    }
    void OnShowFailure(const std::string& unitId, SecondNetworkShowError error, const std::string& message) override {
        if (AdsManager* m = manager_.get()) m->OnSecondShowFailure(unitId, error, message);
    }
    void OnShowStart(const std::string&) override {}
    void OnShowClick(const std::string&) override {}
    void OnShowComplete(const std::string& unitId, ShowCompletionState state) override {
        if (AdsManager* m = manager_.get()) m->OnSecondShowComplete(unitId, state);
    }

private:
    Ref<AdsManager> manager_;
};

// --- creation and start-up ---------------------------------------------------------------------

AdsManager::AdsManager() { DisableDebugLogs = true; }
AdsManager::~AdsManager() = default;

void AdsManager::Describe(TypeInfo<AdsManager>& t) {
    t.Inherit<AdHandler>();
    t.Field("banner1", &AdsManager::banner1);
    t.Field("banner2", &AdsManager::banner2);
    t.Field("AndroidAdmob_ID", &AdsManager::AndroidAdmob_ID);
    t.Field("IosAndroid_ID", &AdsManager::IosAndroid_ID);
    t.Field("TestAdmob_ID", &AdsManager::TestAdmob_ID);
    t.Field("doubleBanner", &AdsManager::doubleBanner);
    t.Method("InitializeRemainingAds", &AdsManager::InitializeRemainingAds);
    t.Method("ShowBanner", &AdsManager::ShowBanner);
    t.Method("HideBothBanners", &AdsManager::HideBothBanners);
}

AdsManager* AdsManager::instance(World& world) {
    if (AdsManager* stored = _instance.get()) return stored;
    for (GameObject* root : world.RootObjects()) {
        if (AdsManager* found = root->GetComponentInChildren<AdsManager>()) {
            _instance = found;
            found->gameObject().DontDestroyOnLoad();
            return found;
        }
    }
    return nullptr;
}

void AdsManager::OnCreate() {
    AssertMainThread();
    if (!_instance) {
        _instance = this;
        gameObject().DontDestroyOnLoad();
    } else if (_instance.get() != this) {
        // A later copy goes, but its creation steps below still run.
        world().Destroy(gameObject());
    }
    listener_ = std::make_shared<SecondNetworkListener>(*this);
    world().SetKeepScreenAwake(true);
    Logs = DisableDebugLogs;
    ADMOB_ID = EnableTestModeAds ? TestAdmob_ID : AndroidAdmob_ID;
    Settings& settings = world().settings();
    settings.SetInt(kShowMediumBanner, 0);
    settings.SetInt(kShowBanner1, 0);
    if (doubleBanner) settings.SetInt(kShowBanner2, 0);
}

void AdsManager::OnFirstFrame() {
    // Only the live manager starts the networks; a later copy is on its way out.
    if (_instance.get() != this) return;
    if (Online()) {
        InitAdmob();
        InitializeAds();
        InitializeFirebase();
    } else {
        StartRoutine(InitializeWithTimeDelay());
    }
    world().time().timeScale = 1;
}

Routine AdsManager::InitializeWithTimeDelay() {
    if (!isAdmobInitialized) {
        isAdmobInitialized = true;  // busy
        co_await WaitRealSeconds(kStartDelayOffline);
        isAdmobInitialized = false;
        InitializeSDK();
    } else {
        co_await WaitRealSeconds(0);
    }
}

void AdsManager::InitializeSDK() {
    InitAdmob();
    InitializeAds();
}

void AdsManager::InitAdmob() {
    AssertMainThread();
    PrimaryAdNetwork* network = primary();
    if (!network) return;  // a world without ad networks (some tests, tools) starts none
    LogHelper::LogSender(world(), Events::Initializing);
    const Callbacks cb{&world(), network, Ref<AdsManager>(this)};
    network->Initialize([cb](const InitializationStatus&) {
        cb.Defer([](AdsManager& m) {
            m.isAdmobInitialized = true;
            m.LoadRewardedInterstitial();
            m.LoadRewardedVideo();
            if (AppOpenAdManager* appOpen = AppOpenAdManager::Instance.get()) appOpen->LoadAppOpenAd();
            m.Invoke("InitializeRemainingAds", kRemainingAdsDelay);
        });
    });
}

void AdsManager::InitializeRemainingAds() {
    Load_SmallBanner1();
    if (doubleBanner) Load_SmallBanner2();
    LoadMediumBanner();
    LoadInterstitialAd();
}

void AdsManager::InitializeAds() {
    AssertMainThread();
    if (SecondAdNetwork* network = second()) network->Initialize(ADMOB_ID.OzmiId, EnableTestModeAds, listener_);
}

void AdsManager::InitializeFirebase() {
    AnalyticsService* service = world().Service<AnalyticsService>();
    if (!service) return;
    World* w = &world();
    // The answer comes on the service's thread: it touches only the service, and posts the rest.
    service->CheckDependencies([service, w](DependencyStatus status) {
        if (status == DependencyStatus::Available) {
            service->SetCollectionEnabled(true);
        } else {
            w->mainThread().Post([w, name = std::string(DependencyStatusName(status))] {
                w->log().Error("Could not resolve all Firebase dependencies: " + name);
            });
        }
    });
}

void AdsManager::MediationAdapterConsent(const std::string& AdapterClassname) {
    for (const char* marker : {"ExampleClass", "MobileAds"}) {
        if (AdapterClassname.find(marker) == std::string::npos) continue;
        isAdmobInitialized = true;
        Load_SmallBanner1();
        Load_SmallBanner2();
        LoadMediumBanner();
        LoadRewardedInterstitial();
        LoadRewardedVideo();
    }
}

// --- helpers -----------------------------------------------------------------------------------

bool AdsManager::Online() const {
    ReachabilityService* reachability = world().Service<ReachabilityService>();
    return reachability && reachability->Current() != Reachability::NotReachable;
}

void AdsManager::AssertMainThread() const { assert(world().mainThread().IsMainThread()); }

PrimaryAdNetwork* AdsManager::primary() const { return world().Service<PrimaryAdNetwork>(); }
SecondAdNetwork* AdsManager::second() const { return world().Service<SecondAdNetwork>(); }

void AdsManager::MarkAppOpenShowing() {
    if (AppOpenAdManager* appOpen = AppOpenAdManager::Instance.get()) appOpen->AdShowing = true;
}

void AdsManager::DeactivateWaitOverlay() {
    if (GameObject* overlay = Loading.get()) overlay->SetActive(false);
}

// --- interstitial ------------------------------------------------------------------------------

bool AdsManager::IsInterstitialAdReady() { return Interstitial_High_Ecpm && Interstitial_High_Ecpm->CanShowAd(); }

void AdsManager::LoadInterstitialAd() {
    AssertMainThread();
    if (!isAdmobInitialized || IsInterstitialAdReady() || iAdStatus == AdsLoadingStatus::Loading || !Online()) return;
    if (Interstitial_HighEcpm) {
        PrimaryAdNetwork* network = primary();
        if (!network) return;
        Int_Ozmi.Add(*this, &AdsManager::LoadInterstitialAd);
        LogHelper::LogSender(world(), Events::LoadInterstitial_High_Ecpm);
        iAdStatus = AdsLoadingStatus::Loading;
        const Callbacks cb{&world(), network, Ref<AdsManager>(this)};
        network->LoadInterstitial(ADMOB_ID.IntersitialID, {},
                                  [cb](std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError> error) {
            if (error || !ad) {
                cb.Event(error ? "Interstitial ad failed to load an ad with error : " + error->ToString()
                               : "Unexpected error: Interstitial load event fired with null ad and null error.");
                // Left at Loading, the format would never load again this run.
                cb.Defer([](AdsManager&) { iAdStatus = AdsLoadingStatus::NotLoaded; });
                return;
            }
            cb.Event("Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
            cb.Defer([ad](AdsManager& m) {
                m.Interstitial_High_Ecpm = ad;
                m.SubscribeInterstitial(*ad);
            });
        });
    } else if (OzmiAds) {
        LogHelper::LogGAEvent(world(), "Load_Ozmi_Int");
        if (SecondAdNetwork* network = second()) network->Load(ADMOB_ID.OzmiInterstitialID, listener_);
    }
}

void AdsManager::SubscribeInterstitial(InterstitialAd& ad) {
    const Callbacks cb{&world(), primary(), Ref<AdsManager>(this)};
    FullScreenAdEvents& events = ad.events();
    events.paid.Add([cb](const AdValue& value) { cb.Event(Paid("Interstitial ad", value)); });
    events.impressionRecorded.Add([cb] {
        cb.Event("Interstitial ad recorded an impression.");
        cb.Defer([](AdsManager& m) {
            if (!Interstitial_HighEcpm) return;
            iAdStatus = AdsLoadingStatus::Loaded;
            LogHelper::LogSender(m.world(), Events::Interstitial_Loaded_High_Ecpm);
            Int_Ozmi.Remove(m, &AdsManager::LoadInterstitialAd);
            Interstitial_HighEcpm = true;
            OzmiAds = false;
        });
    });
    events.clicked.Add([cb] { cb.Event("Interstitial ad was clicked."); });
    events.fullScreenOpened.Add([cb] {
        cb.Event("Interstitial ad full screen content opened.");
        cb.Defer([](AdsManager& m) {
            iAdStatus = AdsLoadingStatus::NotLoaded;
            if (!Interstitial_HighEcpm) return;
            LogHelper::LogSender(m.world(), Events::Interstitial_Displayed_High_Ecpm);
            Int_Ozmi.Remove(m, &AdsManager::LoadInterstitialAd);
        });
    });
    events.fullScreenClosed.Add([cb] {
        cb.Event("Interstitial ad full screen content closed.");
        cb.Defer([](AdsManager& m) {
            LogHelper::LogSender(m.world(), Events::Interstitial_Closed_High_Ecpm);
            iAdStatus = AdsLoadingStatus::NotLoaded;
            if (!Interstitial_HighEcpm) return;
            if (m.Interstitial_High_Ecpm) m.Interstitial_High_Ecpm->Destroy();
            m.Interstitial_High_Ecpm.reset();
            Int_Ozmi.Remove(m, &AdsManager::LoadInterstitialAd);
            Interstitial_HighEcpm = true;
            OzmiAds = false;
            m.LoadInterstitialAd();
        });
    });
    events.fullScreenFailed.Add([cb](const AdError& error) {
        cb.Event("Interstitial ad failed to open full screen content with error : " + error.ToString());
        cb.Defer([](AdsManager& m) {
            if (!Interstitial_HighEcpm) return;
            iAdStatus = AdsLoadingStatus::NoInventory;
            LogHelper::LogSender(m.world(), Events::Interstitial_NoInventory_High_Ecpm);
            Interstitial_HighEcpm = false;
            OzmiAds = true;
            if (Int_Ozmi.HasEntry()) Int_Ozmi.Invoke();
        });
    });
}

void AdsManager::showWaitInterstitial() {
    AssertMainThread();
    if (!isAdmobInitialized) return;
    const bool primaryReady = Interstitial_HighEcpm && IsInterstitialAdReady();
    const bool secondReady = !Interstitial_HighEcpm && OzmiAds;
    if (!primaryReady && !secondReady) return;
    if (GameObject* overlay = Loading.get()) overlay->SetActive(true);
}

void AdsManager::ShowInterstitialAd() {
    AssertMainThread();
    if (!isAdmobInitialized) return;
    if (Interstitial_HighEcpm) {
        if (!IsInterstitialAdReady()) return;
        // Hiding the overlay calls back here (its deactivation shows the ad): keep the held ad
        // for this call, and show it only once.
        std::shared_ptr<InterstitialAd> ad = Interstitial_High_Ecpm;
        DeactivateWaitOverlay();
        if (!ad->CanShowAd()) return;
        MarkAppOpenShowing();
        LogHelper::LogSender(world(), Events::Interstitial_WillDisplay_High_Ecpm);
        ad->Show();
    } else if (OzmiAds) {
        DeactivateWaitOverlay();
        MarkAppOpenShowing();
        LogHelper::LogGAEvent(world(), "ozmi_interstitial_loaded");
        if (SecondAdNetwork* network = second()) network->Show(ADMOB_ID.OzmiInterstitialID, listener_);
    }
}

// --- small banners -----------------------------------------------------------------------------

// One small banner slot's fields, units and mark.
struct AdsManager::SmallBannerSlot {
    bool& loaded;
    AdsLoadingStatus& status;
    bool& mediumTier;
    bool& lowTier;
    LoaderList& fallback;
    std::shared_ptr<BannerView>& mediumView;
    std::shared_ptr<BannerView>& lowView;
    AdPosition anchor;
    const std::string& mediumUnit;
    const std::string& lowUnit;
    const char* mark;
    LoaderList::Load load;
};

AdsManager::SmallBannerSlot AdsManager::BannerSlot(SmallSlot s) {
    if (s == SmallSlot::First)
        return {isSmallBannerLoadedFirst, smallBannerStatus, FirstBanner_Medium_Ecpm, FirstBanner_Low_Ecpm,
                First_Small_Banner_Low_Ecpm, SmallBanner_L_Medium_Ecpm, SmallBanner_L_Low_ECPM, banner1,
                ADMOB_ID.smallBannerMediumID1, ADMOB_ID.smallBannerLowID1, kShowBanner1, &AdsManager::Load_SmallBanner1};
    return {isSmallBannerLoadedSecond, small2ndBannerStatus, SecondBanner_Medium_Ecpm, SecondBanner_Low_Ecpm,
            Second_Small_banner_Low_Ecpm, SmallBanner_R_Medium_Ecpm, SmallBanner_R_Low_ECPM, banner2,
            ADMOB_ID.smallBannerMediumID2, ADMOB_ID.smallBannerLowID2, kShowBanner2, &AdsManager::Load_SmallBanner2};
}

bool AdsManager::IsSmallFirstBannerReady() { return isSmallBannerLoadedFirst; }
bool AdsManager::IsSecondBannerReady() { return isSmallBannerLoadedSecond; }
void AdsManager::Load_SmallBanner1() { LoadSmallBanner(SmallSlot::First); }
void AdsManager::Load_SmallBanner2() { LoadSmallBanner(SmallSlot::Second); }
void AdsManager::Show_SmallBanner1() { ShowSmallBanner(SmallSlot::First); }
void AdsManager::Show_SmallBanner2() { ShowSmallBanner(SmallSlot::Second); }
void AdsManager::Hide_SmallBanner1Event() { HideSmallBanner(SmallSlot::First); }
void AdsManager::Hide_SmallBanner2Event() { HideSmallBanner(SmallSlot::Second); }

void AdsManager::LoadSmallBanner(SmallSlot s) {
    AssertMainThread();
    SmallBannerSlot slot = BannerSlot(s);
    const bool first = s == SmallSlot::First;
    if (slot.loaded || slot.status == AdsLoadingStatus::Loading || !Online()) return;
    PrimaryAdNetwork* network = primary();
    if (!network) return;
    std::shared_ptr<BannerView> view;
    if (slot.mediumTier) {
        slot.mediumView = network->CreateBannerView(slot.mediumUnit, AdSize::Banner(), slot.anchor);
        view = slot.mediumView;
        slot.fallback.Add(*this, slot.load);
        Logging::Log(world(), first ? "FirstSmallBanner_M_Ecpm" : "SecondSmallBanner_M_Ecpm");
        SubscribeSmallBanner(s, true, *view);
    } else if (slot.lowTier) {
        slot.lowView = network->CreateBannerView(slot.lowUnit, AdSize::Banner(), slot.anchor);
        view = slot.lowView;
        Logging::Log(world(), first ? "FirstSmallBanner_L_Ecpm" : "SecondSmallBanner_L_Ecpm");
        SubscribeSmallBanner(s, false, *view);
    } else {
        return;
    }
    view->LoadAd({});
    view->Hide();
}

void AdsManager::SubscribeSmallBanner(SmallSlot s, bool mediumTier, BannerView& view) {
    const Callbacks cb{&world(), primary(), Ref<AdsManager>(this)};
    const bool first = s == SmallSlot::First;
    std::weak_ptr<BannerView> weak = first ? (mediumTier ? SmallBanner_L_Medium_Ecpm : SmallBanner_L_Low_ECPM)
                                           : (mediumTier ? SmallBanner_R_Medium_Ecpm : SmallBanner_R_Low_ECPM);
    view.events().loaded.Add([cb, weak, s, mediumTier, first] {
        std::optional<ResponseInfo> response;
        if (auto v = weak.lock()) response = v->GetResponseInfo();
        cb.Line("Banner view loaded an ad with response : " + (response ? response->ToString() : std::string()));
        cb.Defer([s, mediumTier, first](AdsManager& m) {
            SmallBannerSlot slot = m.BannerSlot(s);
            if (!(mediumTier ? slot.mediumTier : slot.lowTier)) return;
            slot.status = AdsLoadingStatus::Loaded;
            // The first banner's low tier never added itself, so it removes nothing.
            if (mediumTier || !first) slot.fallback.Remove(m, slot.load);
            slot.loaded = true;
            slot.mediumTier = mediumTier;
            slot.lowTier = !mediumTier;
            Logging::Log(m.world(), mediumTier ? (first ? "FirstSmallBanner_M_Loaded_Ecpm" : "2ndSmallBanner_M_Loaded_Ecpm")
                                               : (first ? "FirstSmallBanner_l_Loaded_Ecpm" : "2ndSmallBanner_l_Loaded_Ecpm"));
        });
    });
    view.events().loadFailed.Add([cb, s, mediumTier, first](const LoadAdError& error) {
        const std::string line = "Banner view failed to load an ad with error : " + error.ToString();
        if (first && mediumTier) cb.ErrorLine(line);
        else cb.Line(line);
        cb.Defer([s, mediumTier, first](AdsManager& m) {
            SmallBannerSlot slot = m.BannerSlot(s);
            // The first banner's low tier fails without looking at its flag.
            if (!(first && !mediumTier) && !(mediumTier ? slot.mediumTier : slot.lowTier)) return;
            slot.status = AdsLoadingStatus::NoInventory;
            slot.loaded = false;
            if (mediumTier) {
                slot.mediumTier = false;
                slot.lowTier = true;
            }
            Logging::Log(m.world(), mediumTier ? (first ? "FirstSmallBanner_M_Fail_Ecpm" : "2ndSmallBanner_M_Failed_Ecpm")
                                               : (first ? "FirstSmallBanner_l_Fail_Ecpm" : "2ndSmallBanner_l_Fail_Ecpm"));
            if (mediumTier && slot.fallback.HasEntry()) slot.fallback.Invoke();
        });
    });
}

void AdsManager::ShowSmallBanner(SmallSlot s) {
    AssertMainThread();
    HideSmallBanner(s);
    if (!isAdmobInitialized) return;
    SmallBannerSlot slot = BannerSlot(s);
    const bool first = s == SmallSlot::First;
    Settings& settings = world().settings();
    auto show = [&](BannerView& view, const char* line, bool lineFirst) {
        if (lineFirst) Logging::Log(world(), line);
        view.Hide();
        view.Show();
        view.SetPosition(slot.anchor);
        settings.SetInt(slot.mark, kMarkShown);
        if (!lineFirst) Logging::Log(world(), line);
    };
    if (slot.mediumTier) {
        if (slot.mediumView)
            show(*slot.mediumView, first ? "KV >> FirstBanner_Medium_Ecpm_Show" : "SecondBanner_Medium__Ecpm_Show", first);
    } else if (slot.lowTier) {
        if (slot.lowView)
            show(*slot.lowView, first ? "KV >> SmallBanner_First_ECPM_Show" : "SecondBanner_Low_Ecpm_Show", first);
    } else {
        LoadSmallBanner(s);
    }
}

void AdsManager::HideSmallBanner(SmallSlot s) {
    AssertMainThread();
    SmallBannerSlot slot = BannerSlot(s);
    Settings& settings = world().settings();
    if (slot.mediumView) {
        slot.mediumView->Hide();
        settings.SetInt(slot.mark, kMarkHidden);
        Logging::Log(world(), "Admob:smallBanner:Hide_M_Ecpm");
    }
    if (slot.lowView) {
        Logging::Log(world(), "Admob:smallBanner:Hide_L_Ecpm");
        settings.SetInt(slot.mark, kMarkHidden);
        slot.lowView->Hide();
    }
}

void AdsManager::ShowBanner() {
    Show_SmallBanner1();
    if (doubleBanner) Show_SmallBanner2();
}

void AdsManager::HideBothBanners() {
    Hide_SmallBanner1Event();
    if (doubleBanner) Hide_SmallBanner2Event();
}

void AdsManager::HideBanner1() { Hide_SmallBanner1Event(); }
void AdsManager::HideBanner2() { Hide_SmallBanner2Event(); }

// --- medium rectangle --------------------------------------------------------------------------

bool AdsManager::IsMediumBannerReady() { return isMediumBannerLoaded; }

void AdsManager::LoadMediumBanner() {
    AssertMainThread();
    if (isMediumBannerLoaded || mediumBannerStatus == AdsLoadingStatus::Loading || !Online()) return;
    PrimaryAdNetwork* network = primary();
    if (!network) return;
    std::shared_ptr<BannerView> view;
    if (MediumBanner_Medium_Ecpm) {
        MediumbannerLowEcpm.Add(*this, &AdsManager::LoadMediumBanner);
        LogHelper::LogSender(world(), Events::MediumBanner_Load_MediumEcpm);
        MediumBannerMediumEcpm =
            network->CreateBannerView(ADMOB_ID.MRECMediumID, AdSize::MediumRectangle(), AdPosition::BottomLeft);
        view = MediumBannerMediumEcpm;
        SubscribeMediumBanner(true, *view);
    } else if (MediumBanner_Low_Ecpm) {
        LogHelper::LogSender(world(), Events::MediumBanner_Load_LowEcpm);
        MediumBannerLowEcpm =
            network->CreateBannerView(ADMOB_ID.MRECLowID, AdSize::MediumRectangle(), AdPosition::BottomLeft);
        view = MediumBannerLowEcpm;
        SubscribeMediumBanner(false, *view);
    } else {
        return;
    }
    view->LoadAd({});
    view->Hide();
}

void AdsManager::SubscribeMediumBanner(bool mediumTier, BannerView& view) {
    const Callbacks cb{&world(), primary(), Ref<AdsManager>(this)};
    std::weak_ptr<BannerView> weak = mediumTier ? MediumBannerMediumEcpm : MediumBannerLowEcpm;
    auto tier = [mediumTier] { return mediumTier ? MediumBanner_Medium_Ecpm : MediumBanner_Low_Ecpm; };
    BannerEvents& events = view.events();
    events.loaded.Add([cb, weak, mediumTier, tier] {
        std::optional<ResponseInfo> response;
        if (auto v = weak.lock()) response = v->GetResponseInfo();
        cb.Line("Banner view loaded an ad with response : " + (response ? response->ToString() : std::string()));
        cb.Defer([mediumTier, tier](AdsManager& m) {
            if (!tier()) return;
            mediumBannerStatus = AdsLoadingStatus::Loaded;
            LogHelper::LogSender(m.world(), mediumTier ? Events::MediumBanner_Loaded_MediumEcpm
                                                       : Events::MediumBanner_Loaded_LowEcpm);
            if (mediumTier) MediumbannerLowEcpm.Remove(m, &AdsManager::LoadMediumBanner);
            isMediumBannerLoaded = true;
        });
    });
    events.loadFailed.Add([cb, mediumTier, tier](const LoadAdError& error) {
        cb.Line("Banner view failed to load an ad with error : " + error.ToString());
        cb.Defer([mediumTier, tier](AdsManager& m) {
            if (!tier()) return;
            mediumBannerStatus = AdsLoadingStatus::NotLoaded;
            LogHelper::LogSender(m.world(), mediumTier ? Events::MediumBanner_NoInventory_MediumEcpm
                                                       : Events::MediumBanner_NoInventory_LowEcpm);
            isMediumBannerLoaded = false;
            if (!mediumTier) return;
            MediumBanner_Medium_Ecpm = false;
            MediumBanner_Low_Ecpm = true;
            if (MediumbannerLowEcpm.HasEntry()) MediumbannerLowEcpm.Invoke();
        });
    });
    events.paid.Add([cb](const AdValue& value) { cb.Line(Paid("Banner view", value)); });
    events.impressionRecorded.Add([cb] { cb.Line("Banner view recorded an impression."); });
    events.clicked.Add([cb] { cb.Line("Banner view was clicked."); });
    events.fullScreenOpened.Add([cb, mediumTier, tier] {
        cb.Line("Banner view full screen content opened.");
        cb.Defer([mediumTier, tier](AdsManager& m) {
            if (!tier()) return;
            LogHelper::LogSender(m.world(), mediumTier ? Events::MediumBanner_Displayed_MediumEcpm
                                                       : Events::MediumBanner_Displayed_LowEcpm);
            if (mediumTier) MediumbannerLowEcpm.Remove(m, &AdsManager::LoadMediumBanner);
        });
    });
    events.fullScreenClosed.Add([cb, mediumTier, tier] {
        cb.Line("Banner view full screen content closed.");
        cb.Defer([mediumTier, tier](AdsManager& m) {
            if (mediumTier) MediumbannerLowEcpm.Remove(m, &AdsManager::LoadMediumBanner);
            else if (tier()) Logging::Log(m.world(), "KV >> Admob:mediumBanner:Closed");
        });
    });
}

void AdsManager::ShowMediumBanner(AdPosition position) { ShowMediumBannerAt(position, position); }

// The façade's rectangle: shown bottom left, but recorded as "Center", so it comes back at the
// centre after an app-open ad.
void AdsManager::ShowMediumBanner() { ShowMediumBannerAt(AdPosition::BottomLeft, AdPosition::Center); }

void AdsManager::ShowMediumBannerAt(AdPosition viewAnchor, AdPosition recordedAnchor) {
    AssertMainThread();
    if (!isAdmobInitialized) return;
    std::shared_ptr<BannerView> view;
    if (MediumBanner_Medium_Ecpm) {
        LogHelper::LogSender(world(), Events::MediumBanner_Show_MediumEcpm);
        view = MediumBannerMediumEcpm;
    } else if (MediumBanner_Low_Ecpm) {
        LogHelper::LogSender(world(), Events::MediumBanner_Show_LowEcpm);
        view = MediumBannerLowEcpm;
    }
    if (!view) return;
    view->Hide();
    view->Show();
    view->SetPosition(viewAnchor);
    world().settings().SetString(kAdPosition, AdPositionName(recordedAnchor));
    world().settings().SetInt(kShowMediumBanner, kMarkShown);
}

void AdsManager::HideMediumBannerEvent() {
    AssertMainThread();
    if (MediumBannerMediumEcpm) {
        Logging::Log(world(), "Admob:mediumBanner:Hide_M_Ecpm");
        MediumBannerMediumEcpm->Hide();
        world().settings().SetInt(kShowMediumBanner, kMarkHidden);
    }
    if (MediumBannerLowEcpm) {
        MediumBannerLowEcpm->Hide();
        world().settings().SetInt(kShowMediumBanner, kMarkHidden);
    }
}

// --- rewarded video ----------------------------------------------------------------------------

bool AdsManager::IsRewardedAdReady() { return rewardBasedVideo && rewardBasedVideo->CanShowAd(); }

void AdsManager::LoadRewardedVideo() {
    AssertMainThread();
    if (!isAdmobInitialized || IsRewardedAdReady() || rAdStatus == AdsLoadingStatus::Loading || !Online()) return;
    if (RewardVideo_High_Ecpm) {
        PrimaryAdNetwork* network = primary();
        if (!network) return;
        RewardVideo_Ozmi.Add(*this, &AdsManager::LoadRewardedVideo);
        LogHelper::LogSender(world(), Events::LoadRewardedVideo_High_Ecpm);
        rAdStatus = AdsLoadingStatus::Loading;
        const Callbacks cb{&world(), network, Ref<AdsManager>(this)};
        network->LoadRewarded(ADMOB_ID.RewardedVideoID, {},
                              [cb](std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error) {
            if (error || !ad) {
                cb.Line(error ? "Rewarded ad failed to load an ad with error : " + error->ToString()
                              : "Unexpected error: Rewarded load event fired with null ad and null error.");
                // Left at Loading, the format would never load again this run.
                cb.Defer([](AdsManager&) { rAdStatus = AdsLoadingStatus::NotLoaded; });
                return;
            }
            cb.Line("Rewarded ad loaded with response : " + ad->GetResponseInfo().ToString());
            cb.Defer([ad](AdsManager& m) {
                m.rewardBasedVideo = ad;
                m.SubscribeRewarded(*ad);
            });
        });
    } else if (OzmiRewarded) {
        // No listener: none of the manager's load callbacks hears of this load.
        if (SecondAdNetwork* network = second()) network->Load(ADMOB_ID.OzmiRewardedVideoID);
    }
}

void AdsManager::SubscribeRewarded(RewardedAd& ad) {
    const Callbacks cb{&world(), primary(), Ref<AdsManager>(this)};
    FullScreenAdEvents& events = ad.events();
    events.impressionRecorded.Add([cb] {
        cb.Line("Rewarded ad recorded an impression.");
        cb.Defer([](AdsManager& m) {
            if (!RewardVideo_High_Ecpm) return;
            RewardVideo_Ozmi.Remove(m, &AdsManager::LoadRewardedVideo);
            rAdStatus = AdsLoadingStatus::Loaded;
            OzmiRewarded = false;
            LogHelper::LogSender(m.world(), Events::RewardedVideo_Loaded_High_Ecpm);
        });
    });
    events.clicked.Add([cb] { cb.Line("Rewarded ad was clicked."); });
    events.fullScreenOpened.Add([cb] {
        cb.Line("Rewarded ad full screen content opened.");
        cb.Defer([](AdsManager& m) {
            if (!RewardVideo_High_Ecpm) return;
            RewardVideo_Ozmi.Remove(m, &AdsManager::LoadRewardedVideo);
            rAdStatus = AdsLoadingStatus::NotLoaded;
            if (m.successAction) m.successAction();
            LogHelper::LogSender(m.world(), Events::RewardedVideo_Displayed_High_Ecpm);
        });
    });
    events.fullScreenClosed.Add([cb] {
        cb.Line("Rewarded ad full screen content closed.");
        cb.Defer([](AdsManager& m) {
            if (!RewardVideo_High_Ecpm) return;
            RewardVideo_Ozmi.Remove(m, &AdsManager::LoadRewardedVideo);
            rAdStatus = AdsLoadingStatus::NotLoaded;
            Logging::Log(m.world(), "KV >> Admob:rad:Closed_H_Ecpm");
            LogHelper::LogSender(m.world(), Events::RewardedVideo_Closed_High_Ecpm);
            m.LoadRewardedVideo();
        });
    });
    events.fullScreenFailed.Add([cb](const AdError& error) {
        cb.Line("Rewarded ad failed to open full screen content with error : " + error.ToString());
        cb.Defer([](AdsManager& m) {
            if (!RewardVideo_High_Ecpm) return;
            rAdStatus = AdsLoadingStatus::NoInventory;
            LogHelper::LogSender(m.world(), Events::RewardedVideo_NoInventory_High_Ecpm);
            RewardVideo_High_Ecpm = false;
            OzmiRewarded = true;
            if (RewardVideo_Ozmi.HasEntry()) RewardVideo_Ozmi.Invoke();
            if (m.failAction) m.failAction();
        });
    });
}

void AdsManager::ShowMyRewardedVideo(Action Success, Action Fail) {
    AssertMainThread();
    successAction = std::move(Success);
    failAction = std::move(Fail);
    if (RewardVideo_High_Ecpm) {
        LogHelper::LogSender(world(), Events::ShowRewardedVideo_High_Ecpm);
        if (!IsRewardedAdReady()) {
            ShowRewardedInterstitial();
            return;
        }
        MarkAppOpenShowing();
        LogHelper::LogSender(world(), Events::RewardedVideo_WillDisplay_High_Ecpm);
        const Callbacks cb{&world(), primary(), Ref<AdsManager>(this)};
        rewardBasedVideo->Show([cb](const Reward& reward) {
            cb.Defer([reward](AdsManager& m) {
                if (m.successAction) m.successAction();
                Logging::Log(m.world(), "Rewarded ad granted a reward: " + Whole(reward.amount) + " " + reward.type);
            });
        });
    } else if (OzmiRewarded) {
        MarkAppOpenShowing();
        if (SecondAdNetwork* network = second()) network->Show(ADMOB_ID.OzmiRewardedVideoID, listener_);
    }
}

void AdsManager::ShowRewardedVideo(Action Success, Action Fail) {
    AssertMainThread();
    successAction = std::move(Success);
    failAction = std::move(Fail);
    ShowRewardedVideo(RewardUserDelegate(NotifyReward));
}

void AdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) {
    AssertMainThread();
    NotifyReward = std::move(_delegate);
    if (RewardVideo_High_Ecpm) {
        LogHelper::LogSender(world(), Events::ShowRewardedVideo_High_Ecpm);
        if (!IsRewardedAdReady()) return;
        MarkAppOpenShowing();
        LogHelper::LogSender(world(), Events::RewardedVideo_WillDisplay_High_Ecpm);
        const Callbacks cb{&world(), primary(), Ref<AdsManager>(this)};
        rewardBasedVideo->Show([cb](const Reward& reward) {
            cb.Defer([reward](AdsManager& m) {
                Logging::Log(m.world(), "Rewarded ad granted a reward: " + Whole(reward.amount) + " " + reward.type);
            });
        });
    } else if (OzmiRewarded) {
        MarkAppOpenShowing();
        if (SecondAdNetwork* network = second()) network->Show(ADMOB_ID.OzmiRewardedVideoID, listener_);
    }
}

// --- rewarded interstitial ---------------------------------------------------------------------

bool AdsManager::IsRewardedInterstitialAdReady() {
    return rewardedInterstitialAd && rewardedInterstitialHighECPMLoaded;
}

void AdsManager::LoadRewardedInterstitial() {
    AssertMainThread();
    if (!isAdmobInitialized || IsRewardedInterstitialAdReady() || riAdStatus == AdsLoadingStatus::Loading || !Online())
        return;
    PrimaryAdNetwork* network = primary();
    if (!network) return;
    LogHelper::LogSender(world(), Events::LoadRewardedInterstitialAd_H_ECPM);
    riAdStatus = AdsLoadingStatus::Loading;
    const Callbacks cb{&world(), network, Ref<AdsManager>(this)};
    network->LoadRewardedInterstitial(ADMOB_ID.RewardedIntID, {},
                                      [cb](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<LoadAdError> error) {
        if (error || !ad) {
            cb.Line(error ? "Rewarded interstitial ad failed to load an ad with error : " + error->ToString()
                          : "Unexpected error: Rewarded interstitial load event fired with null ad and null error.");
            // Left at Loading, the format would never load again this run.
            cb.Defer([](AdsManager&) { riAdStatus = AdsLoadingStatus::NotLoaded; });
            return;
        }
        cb.Line("Rewarded interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
        cb.Defer([ad](AdsManager& m) {
            m.rewardedInterstitialAd = ad;
            m.RegisterEventHandlers(ad);
        });
    });
}

void AdsManager::RegisterEventHandlers(const std::shared_ptr<RewardedInterstitialAd>& ad) {
    rewardedInterstitialHighECPMLoaded = true;
    if (ad) SubscribeRewardedInterstitial(*ad);
}

void AdsManager::SubscribeRewardedInterstitial(RewardedInterstitialAd& ad) {
    const Callbacks cb{&world(), primary(), Ref<AdsManager>(this)};
    FullScreenAdEvents& events = ad.events();
    events.impressionRecorded.Add([cb] { cb.Line("Rewarded interstitial ad recorded an impression."); });
    events.clicked.Add([cb] { cb.Line("Rewarded interstitial ad was clicked."); });
    events.fullScreenOpened.Add([cb] {
        cb.Line("Rewarded interstitial ad has presented.");
        cb.Defer([](AdsManager& m) {
            riAdStatus = AdsLoadingStatus::NotLoaded;
            LogHelper::LogSender(m.world(), Events::RewardedInterstitialAdDisplayed_H_ECPM);
        });
    });
    events.fullScreenClosed.Add([cb] {
        cb.Line("Rewarded interstitial ad has dismissed presentation.");
        cb.Defer([](AdsManager& m) {
            m.rewardedInterstitialHighECPMLoaded = false;
            riAdStatus = AdsLoadingStatus::NotLoaded;
            LogHelper::LogSender(m.world(), Events::RewardedInterstitialAdClosed_H_ECPM);
            m.LoadRewardedInterstitial();
        });
    });
    events.fullScreenFailed.Add([cb](const AdError&) {
        cb.Defer([](AdsManager& m) {
            riAdStatus = AdsLoadingStatus::NotLoaded;
            Logging::Log(m.world(), "Admob:riad:FailedToShow:HCPM");
            if (m.failAction) m.failAction();
        });
    });
}

void AdsManager::ShowRewardedInterstitial() {
    AssertMainThread();
    LogHelper::LogSender(world(), Events::ShowRewardedInterstitialAd_H_ECPM);
    if (!IsRewardedInterstitialAdReady()) return;
    MarkAppOpenShowing();
    const Callbacks cb{&world(), primary(), Ref<AdsManager>(this)};
    rewardedInterstitialAd->Show([cb](const Reward& reward) {
        cb.Defer([reward](AdsManager& m) { m.userEarnedRewardCallback(reward); });
    });
}

void AdsManager::ShowRewardedInterstitial(Action Success, Action Fail) {
    successAction = std::move(Success);
    failAction = std::move(Fail);
    ShowRewardedInterstitial();
}

void AdsManager::ShowRewardedInterstitialAd(RewardUserDelegate _delegate) {
    NotifyReward = std::move(_delegate);
    ShowRewardedInterstitial();
}

void AdsManager::userEarnedRewardCallback(const Reward&) {
    AssertMainThread();
    if (successAction) successAction();
}

// --- the second network's answers (main thread) ------------------------------------------------

void AdsManager::OnSecondInitialized() { LogHelper::LogGAEvent(world(), "ozmi_advertisement_initialized_done"); }

void AdsManager::OnSecondInitFailed(SecondNetworkInitError error, const std::string& message) {
    world().log().Debug("ozmi_advertisement_initialization_failed: " + std::string(SecondNetworkErrorName(error)) +
                        " - " + message);
}

void AdsManager::OnSecondLoaded(const std::string& unit) {
    AssertMainThread();
    world().log().Debug("Enter1");
    if (unit == ADMOB_ID.OzmiInterstitialID) {
        iAdStatus = AdsLoadingStatus::Loaded;
        OzmiAds = true;
        Interstitial_HighEcpm = false;
    } else if (unit == ADMOB_ID.OzmiRewardedVideoID) {
        rAdStatus = AdsLoadingStatus::Loaded;
        RewardVideo_High_Ecpm = false;
        OzmiRewarded = true;
    }
}

void AdsManager::OnSecondLoadFailed(const std::string& unit, SecondNetworkLoadError error,
                                    const std::string& message) {
    AssertMainThread();
    world().log().Debug("Error loading Ad Unit: " + unit + " - " + std::string(SecondNetworkErrorName(error)) +
                        " - " + message);
    // A failed load selects the second network just as a filled one does.
    if (unit == ADMOB_ID.OzmiInterstitialID) {
        iAdStatus = AdsLoadingStatus::Loaded;
        OzmiAds = true;
        Interstitial_HighEcpm = false;
    } else if (unit == ADMOB_ID.OzmiRewardedVideoID) {
        rAdStatus = AdsLoadingStatus::Loaded;
        RewardVideo_High_Ecpm = false;
        OzmiRewarded = true;
        world().log().Debug("Ad_Failed");
    }
}

void AdsManager::OnSecondShowFailure(const std::string& unit, SecondNetworkShowError error,
                                     const std::string& message) {
    AssertMainThread();
    world().log().Debug("Error showing Ad Unit " + unit + ": " + std::string(SecondNetworkErrorName(error)) + " - " +
                        message);
    if (unit == ADMOB_ID.OzmiInterstitialID) {
        iAdStatus = AdsLoadingStatus::Loaded;
        OzmiAds = false;
        Interstitial_HighEcpm = true;
    } else if (unit == ADMOB_ID.OzmiRewardedVideoID) {
        rAdStatus = AdsLoadingStatus::Loaded;
        RewardVideo_High_Ecpm = true;
        OzmiRewarded = false;
    }
}

void AdsManager::OnSecondShowComplete(const std::string& unit, ShowCompletionState state) {
    AssertMainThread();
    if (unit == ADMOB_ID.OzmiInterstitialID) {
        iAdStatus = AdsLoadingStatus::NotLoaded;
        Interstitial_HighEcpm = true;
        OzmiAds = false;
        world().log().Debug("Ad_completed");
    } else if (unit == ADMOB_ID.OzmiRewardedVideoID) {
        if (state != ShowCompletionState::Completed) return;
        world().log().Debug("Ozmi Ads Rewarded Ad Completed");
        RewardVideo_High_Ecpm = true;
        OzmiRewarded = false;
        if (NotifyReward) NotifyReward();
        world().log().Debug("Ad_completed");
        if (SecondAdNetwork* network = second()) network->Load(ADMOB_ID.OzmiRewardedVideoID, listener_);
    }
}

}  // namespace ws
