/*
 * Turns the ad enums into names and back, and formats responses and errors as single lines of
 * text. Each table lists its names in the order of the enum's values, and both directions of a
 * conversion read the same table, so they cannot drift apart. The error text takes its names from
 * here too.
 */
#include "platform/services/ads/ad_types.h"

#include <array>

#include "platform/services/ads/enum_names.h"

namespace ws {

namespace {

// Names in value order.
constexpr std::array<std::string_view, 6> kFormats{"banner",   "mediumRectangle",      "interstitial",
                                                   "rewarded", "rewardedInterstitial", "appOpen"};
constexpr std::array<std::string_view, 7> kPositions{"Top",        "Bottom",      "TopLeft", "TopRight",
                                                     "BottomLeft", "BottomRight", "Center"};
// The position is the value: NoFill is 3 and stands fourth. A new enumerator needs its name at the
// same place, or the later codes print wrong names.
constexpr std::array<std::string_view, 8> kErrorCodes{
    "Internal", "InvalidRequest", "NetworkError",       "NoFill",
    "AdReused", "AdNotReady",     "AppNotInForeground", "AnotherAdShowing"};
constexpr std::array<std::string_view, 4> kPrecisions{"Unknown", "Estimated", "PublisherProvided", "Precise"};

}  // namespace

std::string_view AdFormatName(AdFormat format) { return NameIn(kFormats, format); }
std::optional<AdFormat> AdFormatFromName(std::string_view name) { return ValueIn<AdFormat>(kFormats, name); }

std::string_view AdPositionName(AdPosition position) { return NameIn(kPositions, position); }
std::optional<AdPosition> AdPositionFromName(std::string_view name) {
    return ValueIn<AdPosition>(kPositions, name);
}

std::string_view AdErrorCodeName(AdErrorCode code) { return NameIn(kErrorCodes, code); }

std::string_view AdValuePrecisionName(AdValue::Precision precision) { return NameIn(kPrecisions, precision); }
std::optional<AdValue::Precision> AdValuePrecisionFromName(std::string_view name) {
    return ValueIn<AdValue::Precision>(kPrecisions, name);
}

// If A had no fill after 120 ms and B filled after 80, the list reads "A 120ms NoFill, B 80ms"; an
// adapter without an error ends at its latency.
std::string ResponseInfo::ToString() const {
    std::string out = "{ResponseId: " + responseId + ", Adapter: " + mediationAdapterClassName + ", Tried: [";
    for (size_t i = 0; i < adapterResponses.size(); ++i) {
        const AdapterResponse& a = adapterResponses[i];
        if (i) out += ", ";
        out += a.adapterClassName + " " + std::to_string(a.latencyMillis) + "ms";
        if (a.error) out += " " + std::string(AdErrorCodeName(*a.error));
    }
    return out + "]}";
}

std::string AdError::ToString() const {
    // Prints the enum's numeric value, so reordering AdErrorCode changes this text.
    return "Code: " + std::to_string(static_cast<int>(code)) +
           ", Name: " + std::string(AdErrorCodeName(code)) + ", Message: " + message + ", Domain: " + domain;
}

}  // namespace ws
