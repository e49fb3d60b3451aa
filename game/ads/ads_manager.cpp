/*
 * Runs the ads over a primary and a second network, from start-up to show. OnCreate settles the
 * single instance and picks the identifier record; OnFirstFrame starts the networks, at once when
 * online and after a delay otherwise. The primary network's completion sets isAdmobInitialized,
 * which the interstitial show calls require, and begins the loads. Its work is deferred to the
 * main thread before it touches the manager. For interstitials the static flags
 * Interstitial_HighEcpm and OzmiAds choose the network to show from, and closing a primary ad
 * while that tier is selected asks for the next one.
 */
#include "game/ads/ads_manager.h"

#include <cassert>
#include <utility>

#include "game/ads/app_open_ad_manager.h"
#include "game/ads/second_network_listener.h"
#include "game/analytics/log_helper.h"
#include "game/analytics/logging.h"
#include "platform/engine/game_object.h"
#include "platform/engine/services.h"
#include "platform/engine/world.h"
#include "platform/services/analytics/analytics.h"

namespace ws {

std::vector<std::pair<std::string, int>> EnumNames<AdPosition>::values() {
    std::vector<std::pair<std::string, int>> out;
    // Center is taken as the last position and is included; one added after it would be left out
    // of the list.
    for (int i = 0; i <= static_cast<int>(AdPosition::Center); ++i)
        out.emplace_back(std::string(AdPositionName(static_cast<AdPosition>(i))), i);
    return out;
}

// --- class-wide state --------------------------------------------------------------------------

Ref<AdsManager> AdsManager::_instance;

void AdsManager::ResetForNewRun() {
    // Statics outlive the world, so a second run in the same process would otherwise inherit the
    // tiers, loaders and reward callback of the first. The load statuses belong to the base class
    // and are reset by AdHandler::ResetForNewRun.
    Logs = false;
    _instance = nullptr;
    isSmallBannerLoadedFirst = isSmallBannerLoadedSecond = isMediumBannerLoaded = false;
    for (LoaderList* list : {&Int_Ozmi, &First_Small_Banner_Medium_Ecpm, &First_Small_Banner_Low_Ecpm,
                             &Second_Small_banner_Medium_Ecpm, &Second_Small_banner_Low_Ecpm,
                             &MediumbannerMediumEcpm, &MediumbannerLowEcpm, &RewardVideo_Ozmi})
        list->Clear();
    // The starting choice of the formats: the high or medium tier is selected, the low tier and
    // the second network are not.
    Interstitial_HighEcpm = true;
    OzmiAds = false;
    FirstBanner_Medium_Ecpm = SecondBanner_Medium_Ecpm = MediumBanner_Medium_Ecpm = true;
    FirstBanner_Low_Ecpm = SecondBanner_Low_Ecpm = MediumBanner_Low_Ecpm = false;
    NotifyReward = nullptr;
    RewardVideo_High_Ecpm = true;
    OzmiRewarded = false;
}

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
    // InitAdmob starts this method by name through Invoke, so the two strings must stay the same.
    t.Method("InitializeRemainingAds", &AdsManager::InitializeRemainingAds);
    t.Method("ShowBanner", &AdsManager::ShowBanner);
    t.Method("HideBothBanners", &AdsManager::HideBothBanners);
}

AdsManager* AdsManager::instance(World& world) {
    // A live stored manager wins without a search. Otherwise the first one found under the root
    // objects is stored and kept across scene loads, and the result is null when there is none, so
    // callers must test it.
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
    // From here on a later copy acts too: it overwrites the static Logs and sets the settings
    // below back to 0, even though it is being destroyed.
    Logs = DisableDebugLogs;
    // The record is chosen once. Changing EnableTestModeAds afterwards leaves these identifiers as
    // they are, although InitializeAds still reads the flag itself.
    ADMOB_ID = EnableTestModeAds ? TestAdmob_ID : AndroidAdmob_ID;
    Settings& settings = world().settings();
    settings.SetInt(kShowMediumBanner, 0);
    settings.SetInt(kShowBanner1, 0);
    if (doubleBanner) settings.SetInt(kShowBanner2, 0);
}

void AdsManager::OnFirstFrame() {
    // Only the live manager starts the networks; a later copy is on its way out.
    if (_instance.get() != this) return;
    // Analytics starts on the online path. The offline path starts the two ad networks alone,
    // after its delay and without testing the connection again.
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
    // The flag doubles as a busy mark: while the delay runs, a second call of this routine finds
    // it set and starts nothing.
    if (!isAdmobInitialized) {
        isAdmobInitialized = true;  // busy
        co_await WaitRealSeconds(kStartDelayOffline);
        // Cleared before the real start, so that from here the flag again waits for the primary
        // network's completion in InitAdmob.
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
    // Any format's stages hand the completion to the main thread alike.
    network->Initialize([s = interstitial_.stages()](const InitializationStatus&) {
        // The callback captures the stages and not the manager, which reaches the deferred step as
        // m.
        s.Defer([](AdsManager& m) {
            m.isAdmobInitialized = true;
            m.LoadRewardedInterstitial();
            m.LoadRewardedVideo();
            if (AppOpenAdManager* appOpen = AppOpenAdManager::Instance.get()) appOpen->LoadAppOpenAd();
            // The rewarded formats and the app-open ad are requested straight away; the banners
            // and the interstitial follow after this delay.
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
    // ADMOB_ID and listener_ are set in OnCreate, so this must not run before it. Without a second
    // network nothing happens.
    if (SecondAdNetwork* network = second())
        network->Initialize(ADMOB_ID.OzmiId, EnableTestModeAds, listener_);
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
            // The task runs later, so it owns a copy of the name as a string.
            w->mainThread().Post([w, name = std::string(DependencyStatusName(status))] {
                w->log().Error("Could not resolve all Firebase dependencies: " + name);
            });
        }
    });
}

void AdsManager::MediationAdapterConsent(const std::string& AdapterClassname) {
    for (const char* marker : {"ExampleClass", "MobileAds"}) {
        // A plain search that minds case: "MobileAdsAdapter" runs the loads once, a name holding
        // both markers runs them twice, and "mobileads" does nothing.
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
    // A world without a reachability service counts as offline, so its start takes the delayed
    // path.
    ReachabilityService* reachability = world().Service<ReachabilityService>();
    return reachability && reachability->Current() != Reachability::NotReachable;
}

// The check exists in builds with assertions on; with NDEBUG defined it compiles to nothing.
void AdsManager::AssertMainThread() const { assert(world().mainThread().IsMainThread()); }

PrimaryAdNetwork* AdsManager::primary() const { return world().Service<PrimaryAdNetwork>(); }
SecondAdNetwork* AdsManager::second() const { return world().Service<SecondAdNetwork>(); }

// ShowInterstitialAd calls this just before it shows an ad of either network, so AdShowing is
// already set when the ad comes up.
void AdsManager::MarkAppOpenShowing() {
    if (AppOpenAdManager* appOpen = AppOpenAdManager::Instance.get()) appOpen->AdShowing = true;
}

void AdsManager::DeactivateWaitOverlay() {
    if (GameObject* overlay = Loading.get()) overlay->SetActive(false);
}

// --- interstitial ------------------------------------------------------------------------------

bool AdsManager::IsInterstitialAdReady() {
    return Interstitial_High_Ecpm && Interstitial_High_Ecpm->CanShowAd();
}

void AdsManager::LoadInterstitialAd() {
    // Hands over whether a showable ad is already held, the primary network's request with the
    // members that keep and subscribe its ad, and a fallback that asks the second network for its
    // unit.
    interstitial_.Load(
        IsInterstitialAdReady(),
        TieredFormat::Request<InterstitialAd>{
            &PrimaryAdNetwork::LoadInterstitial, ADMOB_ID.IntersitialID, Events::LoadInterstitial_High_Ecpm,
            &AdsManager::Interstitial_High_Ecpm, &AdsManager::SubscribeInterstitial},
        [this] {
            LogHelper::LogGAEvent(world(), "Load_Ozmi_Int");
            if (SecondAdNetwork* network = second()) network->Load(ADMOB_ID.OzmiInterstitialID, listener_);
        });
}

// The deferred stages of the held interstitial's events.
void AdsManager::SubscribeInterstitial(const std::shared_ptr<InterstitialAd>& ad) {
    interstitial_.Subscribe(
        *ad, {.impression = interstitial_.ServedOnImpression(Events::Interstitial_Loaded_High_Ecpm),
              .opened =
                  [](AdsManager& m) {
                      // Cleared before the tier test, so the status does not stay at Loading,
                      // which would block further loads, when another tier has been selected
                      // meanwhile.
                      iAdStatus = AdsLoadingStatus::NotLoaded;
                      if (!Interstitial_HighEcpm) return;
                      LogHelper::LogSender(m.world(), Events::Interstitial_Displayed_High_Ecpm);
                      m.interstitial_.Disarm();
                  },
              .closed =
                  [](AdsManager& m) {
                      LogHelper::LogSender(m.world(), Events::Interstitial_Closed_High_Ecpm);
                      iAdStatus = AdsLoadingStatus::NotLoaded;
                      if (!Interstitial_HighEcpm) return;
                      // The closed ad is destroyed and dropped before LoadInterstitialAd, because
                      // that call tests readiness on this same member.
                      if (m.Interstitial_High_Ecpm) m.Interstitial_High_Ecpm->Destroy();
                      m.Interstitial_High_Ecpm.reset();
                      m.interstitial_.Disarm();
                      m.interstitial_.Select(true);
                      m.LoadInterstitialAd();
                  },
              .failedToShow = interstitial_.FailsOver(Events::Interstitial_NoInventory_High_Ecpm)});
}

void AdsManager::showWaitInterstitial() {
    AssertMainThread();
    if (!isAdmobInitialized) return;
    // These are the conditions under which ShowInterstitialAd goes on to lower the overlay.
    // Raising it in another case would leave it up, since that method returns early without
    // touching it. The flags exclude each other: with Interstitial_HighEcpm set, OzmiAds is not
    // considered.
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
        // Asked a second time because the nested call may have shown this ad by now; the outer
        // call then ends here.
        if (!ad->CanShowAd()) return;
        MarkAppOpenShowing();
        LogHelper::LogSender(world(), Events::Interstitial_WillDisplay_High_Ecpm);
        ad->Show();
    } else if (OzmiAds) {
        // On this side no ad object is held: the unit is named by its identifier and listener_
        // goes along with the call.
        DeactivateWaitOverlay();
        MarkAppOpenShowing();
        LogHelper::LogGAEvent(world(), "ozmi_interstitial_loaded");
        if (SecondAdNetwork* network = second()) network->Show(ADMOB_ID.OzmiInterstitialID, listener_);
    }
}

}  // namespace ws
