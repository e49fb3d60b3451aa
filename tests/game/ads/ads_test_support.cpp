/*
 * Builds a world with scripted ad networks and short unit names, then brings it to the point where
 * tests take over. The constructor provides reachability and analytics before it installs the ads.
 * A test adds a manager next and calls StartOnline, which relies on that manager to ask the
 * networks to initialise.
 */
#include "tests/game/ads/ads_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace ws::test {

ADMobID TestUnits() {
    ADMobID id;
    id.OzmiId = "game";
    id.OzmiInterstitialID = "second_inter";
    id.OzmiRewardedVideoID = "second_reward";
    id.IntersitialID = "inter";
    id.smallBannerMediumID1 = "b1m";
    id.smallBannerLowID1 = "b1l";
    id.smallBannerMediumID2 = "b2m";
    id.smallBannerLowID2 = "b2l";
    id.MRECMediumID = "mrec_m";
    id.MRECLowID = "mrec_l";
    id.RewardedVideoID = "video";
    id.RewardedIntID = "rinter";
    return id;
}

AdsWorld::AdsWorld(const std::string& configJson) {
    tw->Provide<ReachabilityService>(reachability);
    tw->Provide<AnalyticsService>(analytics);
    std::string error;
    std::optional<AdsConfig> config = ParseAdsConfig(configJson, "test", &error);
    // A constructor cannot report a failed parse to the test, so a bad config ends the run.
    if (!config) std::abort();
    ads = InstallSimulatedAds(tw.world(), *config);
}

AdsManager& AdsWorld::AddManager(bool doubleBanner, GameObject* waitOverlay) {
    GameObject& object = tw->CreateObject("AdsManager");
    object.SetActive(false);  // scene data first, then creation
    AdsManager& m = object.AddComponent<AdsManager>();
    m.AndroidAdmob_ID = TestUnits();
    m.doubleBanner = doubleBanner;
    m.banner1 = AdPosition::Bottom;
    m.banner2 = AdPosition::Top;
    m.DisableDebugLogs = false;
    if (waitOverlay) m.Loading = waitOverlay;
    object.SetActive(true);
    // Keeps the first manager added; later ones do not replace it.
    if (!manager) manager = &m;
    return m;
}

void AdsWorld::StartOnline() {
    Frame();  // first frame: both networks asked to initialise
    primary().CompleteInitialization();
    // Without this second frame the completion would stay queued and no rewarded load would be
    // out.
    Frame();  // the deferred completion: rewarded formats requested
}

int AdsWorld::CountEvent(const std::string& name) const {
    const std::vector<std::string> names = analytics->names();
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

}  // namespace ws::test
