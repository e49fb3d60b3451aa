/*
 * Registers each identifier of the ad unit record under a text name equal to its member's name, so
 * odd spellings such as "IntersitialID" are part of the data format, and a string changed here no
 * longer matches data written under it.
 */
#include "game/ads/admob_id.h"

#include "platform/engine/type_registry.h"

namespace ws {

void ADMobID::Describe(TypeInfo<ADMobID>& t) {
    t.Field("OzmiId", &ADMobID::OzmiId);
    t.Field("OzmiInterstitialID", &ADMobID::OzmiInterstitialID);
    t.Field("OzmiRewardedVideoID", &ADMobID::OzmiRewardedVideoID);
    t.Field("IntersitialID", &ADMobID::IntersitialID);
    t.Field("smallBannerMediumID1", &ADMobID::smallBannerMediumID1);
    t.Field("smallBannerLowID1", &ADMobID::smallBannerLowID1);
    t.Field("smallBannerMediumID2", &ADMobID::smallBannerMediumID2);
    t.Field("smallBannerLowID2", &ADMobID::smallBannerLowID2);
    t.Field("MRECMediumID", &ADMobID::MRECMediumID);
    t.Field("MRECLowID", &ADMobID::MRECLowID);
    t.Field("RewardedVideoID", &ADMobID::RewardedVideoID);
    t.Field("RewardedIntID", &ADMobID::RewardedIntID);
}

}  // namespace ws
