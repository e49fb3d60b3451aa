#pragma once
// The ad manager: the one implementation of AdHandler, on an object that survives scene loads.
// Every format follows the pattern TieredFormat writes once (tiered loads, two-stage handlers,
// fallback to the second network); the manager holds one instance per format and the class-wide
// state the game and its data know by name. Its code is split along the formats' seams:
// ads_manager.cpp (start-up and interstitials), ads_manager_banners.cpp (small banners and medium
// rectangle) and ads_manager_rewarded.cpp (rewarded formats and the second network's answers,
// which come on the main thread and are handled at once).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/ad_handler.h"
#include "game/ads/admob_id.h"
#include "game/ads/loader_list.h"
#include "game/ads/tiered_format.h"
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

    bool isAdmobInitialized = false;  // also the busy mark of the delayed start

    // --- what each format holds, by kind. Class-wide state keeps its value across scene loads.
    // Tier flags, better tier first: the better is on when the process starts.
    static inline bool Interstitial_HighEcpm = true, OzmiAds = false;  // primary, second network
    static inline bool FirstBanner_Medium_Ecpm = true, FirstBanner_Low_Ecpm = false;
    static inline bool SecondBanner_Medium_Ecpm = true, SecondBanner_Low_Ecpm = false;
    static inline bool MediumBanner_Medium_Ecpm = true, MediumBanner_Low_Ecpm = false;
    static inline bool RewardVideo_High_Ecpm = true, OzmiRewarded = false;  // primary, second network
    // Fallback loader lists, which a load of the better tier arms.
    static inline LoaderList Int_Ozmi, RewardVideo_Ozmi;
    static inline LoaderList First_Small_Banner_Low_Ecpm, Second_Small_banner_Low_Ecpm, MediumbannerLowEcpm;
    static inline LoaderList First_Small_Banner_Medium_Ecpm, Second_Small_banner_Medium_Ecpm,
        MediumbannerMediumEcpm;  // not used
    // Loaded marks of the banners (first, second, rectangle).
    static inline bool isSmallBannerLoadedFirst = false, isSmallBannerLoadedSecond = false,
                       isMediumBannerLoaded = false;
    // Views by tier: the first small banner (L), the second (R), the medium rectangle.
    std::shared_ptr<BannerView> SmallBanner_L_Medium_Ecpm, SmallBanner_L_Low_ECPM;
    std::shared_ptr<BannerView> SmallBanner_R_Medium_Ecpm, SmallBanner_R_Low_ECPM;
    std::shared_ptr<BannerView> MediumBannerMediumEcpm, MediumBannerLowEcpm;
    // The held full-screen ads.
    std::shared_ptr<InterstitialAd> Interstitial_High_Ecpm;
    std::shared_ptr<RewardedAd> rewardBasedVideo;
    std::shared_ptr<RewardedInterstitialAd> rewardedInterstitialAd;
    bool rewardedInterstitialHighECPMLoaded = false;

    // --- rewards ---
    static inline RewardUserDelegate NotifyReward;  // the second network's rewarded completion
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
    friend class TieredFormat;
    class SecondNetworkListener;
    enum class Slot { FirstBanner, SecondBanner, Rectangle };
    struct BannerSlot;
    BannerSlot Banner(Slot slot);

    bool Online() const;
    void AssertMainThread() const;
    PrimaryAdNetwork* primary() const;
    SecondAdNetwork* second() const;
    void MarkAppOpenShowing();
    void DeactivateWaitOverlay();

    void SubscribeInterstitial(const std::shared_ptr<InterstitialAd>& ad);
    void LoadBanner(Slot slot);
    void SubscribeBanner(Slot slot, bool mediumTier, const std::shared_ptr<BannerView>& view);
    void BannerLoaded(Slot slot, bool mediumTier);
    void BannerFailedToLoad(Slot slot, bool mediumTier);
    void ShowSmallBanner(Slot slot);
    void HideSmallBanner(Slot slot);
    void ShowMediumBannerAt(AdPosition viewAnchor, AdPosition recordedAnchor);
    // The primary network's video when it can be shown; false when the primary network is
    // selected and holds none. The reward runs successAction first when `successAtReward`.
    bool ShowVideo(bool successAtReward);
    void SubscribeRewarded(const std::shared_ptr<RewardedAd>& ad);
    void SubscribeRewardedInterstitial(const std::shared_ptr<RewardedInterstitialAd>& ad);

    // Second network answers (main thread): the format a unit belongs to, if any.
    TieredFormat* SecondNetworkFormat(const std::string& unit);
    void OnSecondInitialized();
    void OnSecondInitFailed(SecondNetworkInitError error, const std::string& message);
    void OnSecondLoaded(const std::string& unit);
    void OnSecondLoadFailed(const std::string& unit, SecondNetworkLoadError error,
                            const std::string& message);
    void OnSecondShowFailure(const std::string& unit, SecondNetworkShowError error,
                             const std::string& message);
    void OnSecondShowComplete(const std::string& unit, ShowCompletionState state);

    // The formats: each one's tier chain and handler stages over its class-wide state above.
    using Voice = TieredFormat::Voice;
    TieredFormat interstitial_{*this, &AdsManager::LoadInterstitialAd,
                               {&iAdStatus, &Interstitial_HighEcpm, &OzmiAds, &Int_Ozmi}, Voice::Event,
                               {.subject = "Interstitial ad", .kind = "Interstitial"}};
    TieredFormat firstBanner_{*this, &AdsManager::Load_SmallBanner1,
                              {&smallBannerStatus, &FirstBanner_Medium_Ecpm, &FirstBanner_Low_Ecpm,
                               &First_Small_Banner_Low_Ecpm},
                              Voice::Line, {}};
    TieredFormat secondBanner_{*this, &AdsManager::Load_SmallBanner2,
                               {&small2ndBannerStatus, &SecondBanner_Medium_Ecpm, &SecondBanner_Low_Ecpm,
                                &Second_Small_banner_Low_Ecpm},
                               Voice::Line, {}};
    TieredFormat rectangle_{*this, &AdsManager::LoadMediumBanner,
                            {&mediumBannerStatus, &MediumBanner_Medium_Ecpm, &MediumBanner_Low_Ecpm,
                             &MediumbannerLowEcpm},
                            Voice::Line, {}};
    TieredFormat rewardedVideo_{*this, &AdsManager::LoadRewardedVideo,
                                {&rAdStatus, &RewardVideo_High_Ecpm, &OzmiRewarded, &RewardVideo_Ozmi},
                                Voice::Line, {.subject = "Rewarded ad", .kind = "Rewarded", .paid = false}};
    TieredFormat rewardedInterstitial_{*this, &AdsManager::LoadRewardedInterstitial, {&riAdStatus},
                                       Voice::Line,
                                       {.subject = "Rewarded interstitial ad",
                                        .kind = "Rewarded interstitial",
                                        .opened = " has presented.",
                                        .closed = " has dismissed presentation.",
                                        .paid = false,
                                        .failedToShow = false}};
    std::shared_ptr<SecondNetworkListener> listener_;
};

}  // namespace ws
