#pragma once
// The ad manager: the one implementation of AdHandler, on an object that survives scene loads.
// Every format follows one pattern: two class-wide tier flags pick the unit; a load of the better
// tier puts the format's own Load into a fallback list, which a failure of that tier invokes once
// the flags point at the next tier.
//
// Threads: the primary network calls back on a thread of its own. Each handler's first stage,
// there, writes only a debug line or a free-text event (both thread-safe); everything else is
// handed to the network's main-thread facility and runs at the start of the next frame, keeping a
// loaded ad and subscribing its handlers too, so no field is ever written off the main thread.
// The second network answers on the main thread and is handled at once.
//
// A failed primary load (error, or neither ad nor error) sets its format back to NotLoaded: left
// at Loading, the format would never load again in the run. Nothing retries by itself.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/ad_handler.h"
#include "game/ads/admob_id.h"
#include "game/analytics/logging.h"
#include "platform/engine/handle.h"
#include "platform/engine/type_registry.h"
#include "platform/services/ads/primary_ad_network.h"
#include "platform/services/ads/second_ad_network.h"

namespace ws {

class World;
class AdsManager;

template <>
struct EnumNames<AdPosition> {
    static std::vector<std::pair<std::string, int>> values();
};

// A class-wide list of a format's fallback loaders: adding twice keeps two entries, removing takes
// out one matching entry. Each change replaces the whole list under a lock, and invoking runs a
// snapshot, so an entry may add or remove while the list runs.
class LoaderList {
public:
    using Load = void (AdsManager::*)();
    void Add(AdsManager& target, Load load);
    void Remove(AdsManager& target, Load load);
    bool HasEntry() const;
    size_t size() const;
    void Invoke() const;  // each entry whose manager is still there, in order
    void Clear();

private:
    struct Entry {
        Ref<AdsManager> target;
        Load load;
    };
    std::shared_ptr<const std::vector<Entry>> Snapshot() const;
    mutable std::mutex mutex_;
    std::shared_ptr<const std::vector<Entry>> entries_ = std::make_shared<const std::vector<Entry>>();
};

class AdsManager : public AdHandler {
public:
    using saveADPos = AdPosition;  // the seven screen anchors, same names and numbers
    using Action = std::function<void()>;

    // The switch of the Logging gate (true = silent), which Logging keeps: the manager sets it
    // from its DisableDebugLogs when it is created.
    static inline bool& Logs = Logging::Silent;

    // --- scene data ---
    saveADPos banner1 = saveADPos::Bottom;
    saveADPos banner2 = saveADPos::Top;
    ADMobID AndroidAdmob_ID;
    ADMobID IosAndroid_ID;  // kept for the authored data; never selected
    ADMobID TestAdmob_ID;
    bool doubleBanner = false;  // the second small banner is used too

    ADMobID ADMOB_ID;  // the record in use, chosen when the manager is created

    // --- banners: class-wide loaded marks, views, tier flags and fallback lists ---
    static bool isSmallBannerLoadedFirst;
    static bool isSmallBannerLoadedSecond;
    static bool isMediumBannerLoaded;
    bool isAdmobInitialized = false;  // also the busy mark of the delayed start

    std::shared_ptr<InterstitialAd> Interstitial_High_Ecpm;
    static LoaderList Int_Ozmi;
    static bool Interstitial_HighEcpm;
    static bool OzmiAds;

    std::shared_ptr<BannerView> SmallBanner_L_Low_ECPM;
    std::shared_ptr<BannerView> SmallBanner_L_Medium_Ecpm;
    static LoaderList First_Small_Banner_Medium_Ecpm;  // not used
    static LoaderList First_Small_Banner_Low_Ecpm;
    static bool FirstBanner_Medium_Ecpm;
    static bool FirstBanner_Low_Ecpm;

    std::shared_ptr<BannerView> SmallBanner_R_Low_ECPM;
    std::shared_ptr<BannerView> SmallBanner_R_Medium_Ecpm;
    static LoaderList Second_Small_banner_Medium_Ecpm;  // not used
    static LoaderList Second_Small_banner_Low_Ecpm;
    static bool SecondBanner_Medium_Ecpm;
    static bool SecondBanner_Low_Ecpm;

    std::shared_ptr<BannerView> MediumBannerMediumEcpm;
    std::shared_ptr<BannerView> MediumBannerLowEcpm;
    static LoaderList MediumbannerMediumEcpm;  // not used
    static LoaderList MediumbannerLowEcpm;
    static bool MediumBanner_Medium_Ecpm;
    static bool MediumBanner_Low_Ecpm;

    // --- rewarded formats ---
    static RewardUserDelegate NotifyReward;  // the second network's rewarded completion
    std::shared_ptr<RewardedAd> rewardBasedVideo;
    static LoaderList RewardVideo_Ozmi;
    static bool RewardVideo_High_Ecpm;
    static bool OzmiRewarded;
    std::shared_ptr<RewardedInterstitialAd> rewardedInterstitialAd;
    bool rewardedInterstitialHighECPMLoaded = false;
    Action successAction;  // the last stored caller's actions; never cleared
    Action failAction;

    // Display marks (stored settings): 0 reset at start-up, 1 hidden by the game, 3 hidden for an
    // app-open ad, 5 shown; and the medium rectangle's last anchor by name.
    static constexpr const char* kShowBanner1 = "showBanner1";
    static constexpr const char* kShowBanner2 = "showBanner2";
    static constexpr const char* kShowMediumBanner = "showMediumBanner";
    static constexpr const char* kAdPosition = "AdPosition";
    static constexpr int kMarkHidden = 1, kMarkHiddenForAppOpen = 3, kMarkShown = 5;
    static constexpr float kStartDelayOffline = 5;    // real seconds
    static constexpr float kRemainingAdsDelay = 5;    // game seconds after the network is up

    AdsManager();
    ~AdsManager() override;

    static void Describe(TypeInfo<AdsManager>& t);
    // The live manager: the stored one, else the first AdsManager among the loaded scene objects,
    // which is then stored and kept across scene loads. Null while there is none.
    static AdsManager* instance(World& world);
    static void ResetForNewRun();

    void OnCreate() override;
    void OnFirstFrame() override;

    // --- start-up ---
    void InitializeFirebase();
    Routine InitializeWithTimeDelay();
    void InitializeSDK();
    void InitializeAds();
    void InitAdmob();
    void InitializeRemainingAds();
    void MediationAdapterConsent(const std::string& AdapterClassname);

    // --- the contract ---
    bool IsInterstitialAdReady() override;
    void ShowInterstitialAd() override;
    void showWaitInterstitial() override;
    void LoadInterstitialAd() override;
    bool IsSmallFirstBannerReady() override;
    void Load_SmallBanner1() override;
    void Show_SmallBanner1() override;
    void Hide_SmallBanner1Event() override;
    bool IsSecondBannerReady() override;
    void Load_SmallBanner2() override;
    void Show_SmallBanner2() override;
    void Hide_SmallBanner2Event() override;
    bool IsMediumBannerReady() override;
    void LoadMediumBanner() override;
    void ShowMediumBanner(AdPosition position) override;
    void ShowMediumBanner() override;  // bottom left; records "Center" as the anchor
    void HideMediumBannerEvent() override;
    bool IsRewardedAdReady() override;
    void LoadRewardedVideo() override;
    void ShowRewardedVideo(RewardUserDelegate _delegate) override;
    void LoadRewardedInterstitial() override;
    void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) override;
    bool IsRewardedInterstitialAdReady() override;

    // --- banners, as the façade and the app-open manager ask ---
    void ShowBanner();       // first small banner, and the second with doubleBanner
    void HideBothBanners();  // likewise
    void HideBanner1();
    void HideBanner2();

    // --- rewarded, as the game asks ---
    // The dish unlock: Success may run twice for one video (at opening and at the reward).
    void ShowMyRewardedVideo(Action Success, Action Fail);
    void ShowRewardedVideo(Action Success, Action Fail);
    void ShowRewardedInterstitial();
    void ShowRewardedInterstitial(Action Success, Action Fail);
    void userEarnedRewardCallback(const Reward& reward);
    void RegisterEventHandlers(const std::shared_ptr<RewardedInterstitialAd>& ad);

protected:
    // For the manager's creation: the first one becomes the stored manager.
    static Ref<AdsManager> _instance;

private:
    class SecondNetworkListener;
    struct Callbacks;
    enum class SmallSlot { First, Second };
    struct SmallBannerSlot;
    SmallBannerSlot BannerSlot(SmallSlot slot);

    bool Online() const;
    void AssertMainThread() const;
    PrimaryAdNetwork* primary() const;
    SecondAdNetwork* second() const;
    void MarkAppOpenShowing();
    void DeactivateWaitOverlay();

    void LoadSmallBanner(SmallSlot slot);
    void ShowSmallBanner(SmallSlot slot);
    void HideSmallBanner(SmallSlot slot);
    void ShowMediumBannerAt(AdPosition viewAnchor, AdPosition recordedAnchor);
    void SubscribeSmallBanner(SmallSlot slot, bool mediumTier, BannerView& view);
    void SubscribeMediumBanner(bool mediumTier, BannerView& view);
    void SubscribeInterstitial(InterstitialAd& ad);
    void SubscribeRewarded(RewardedAd& ad);
    void SubscribeRewardedInterstitial(RewardedInterstitialAd& ad);

    // Second network answers (main thread).
    void OnSecondInitialized();
    void OnSecondInitFailed(SecondNetworkInitError error, const std::string& message);
    void OnSecondLoaded(const std::string& unit);
    void OnSecondLoadFailed(const std::string& unit, SecondNetworkLoadError error, const std::string& message);
    void OnSecondShowFailure(const std::string& unit, SecondNetworkShowError error, const std::string& message);
    void OnSecondShowComplete(const std::string& unit, ShowCompletionState state);

    std::shared_ptr<SecondNetworkListener> listener_;
};

}  // namespace ws
