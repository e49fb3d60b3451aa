#pragma once
// One record of ad unit identifiers, all authored (the ad manager holds a production, a second
// platform's and a test record, and picks one when it is created). The app-open unit is not here:
// the app-open manager has its own field.
//
// The simulated second network tells its units apart by name (a unit whose name contains
// "reward" is rewarded), so authored identifiers should say what they are.

#include <string>

namespace ws {

template <class T>
struct TypeInfo;

struct ADMobID {
    static constexpr const char* kTypeName = "ADMobID";

    std::string OzmiId;               // second network: the game identifier it starts under
    std::string OzmiInterstitialID;   // second network: interstitial unit
    std::string OzmiRewardedVideoID;  // second network: rewarded unit
    std::string IntersitialID;        // interstitial, high eCPM
    std::string smallBannerMediumID1;
    std::string smallBannerLowID1;
    std::string smallBannerMediumID2;
    std::string smallBannerLowID2;
    std::string MRECMediumID;
    std::string MRECLowID;
    std::string RewardedVideoID;  // rewarded video, high eCPM
    std::string RewardedIntID;    // rewarded interstitial

    static void Describe(TypeInfo<ADMobID>& t);
};

}  // namespace ws
