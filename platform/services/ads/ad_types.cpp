#include "platform/services/ads/ad_types.h"

#include <array>
#include <utility>

namespace ws {

namespace {

template <class E, size_t N>
std::optional<E> FromName(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view name) {
    for (const auto& [value, text] : table)
        if (text == name) return value;
    return std::nullopt;
}

template <class E, size_t N>
std::string_view NameOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [v, text] : table)
        if (v == value) return text;
    return "?";
}

constexpr std::array<std::pair<AdFormat, std::string_view>, 6> kFormats{{
    {AdFormat::Banner, "banner"},
    {AdFormat::MediumRectangle, "mediumRectangle"},
    {AdFormat::Interstitial, "interstitial"},
    {AdFormat::Rewarded, "rewarded"},
    {AdFormat::RewardedInterstitial, "rewardedInterstitial"},
    {AdFormat::AppOpen, "appOpen"},
}};

constexpr std::array<std::pair<AdPosition, std::string_view>, 7> kPositions{{
    {AdPosition::Top, "Top"},
    {AdPosition::Bottom, "Bottom"},
    {AdPosition::TopLeft, "TopLeft"},
    {AdPosition::TopRight, "TopRight"},
    {AdPosition::BottomLeft, "BottomLeft"},
    {AdPosition::BottomRight, "BottomRight"},
    {AdPosition::Center, "Center"},
}};

constexpr std::array<std::pair<AdErrorCode, std::string_view>, 8> kErrorCodes{{
    {AdErrorCode::Internal, "Internal"},
    {AdErrorCode::InvalidRequest, "InvalidRequest"},
    {AdErrorCode::NetworkError, "NetworkError"},
    {AdErrorCode::NoFill, "NoFill"},
    {AdErrorCode::AdReused, "AdReused"},
    {AdErrorCode::AdNotReady, "AdNotReady"},
    {AdErrorCode::AppNotInForeground, "AppNotInForeground"},
    {AdErrorCode::AnotherAdShowing, "AnotherAdShowing"},
}};

constexpr std::array<std::pair<AdValue::Precision, std::string_view>, 4> kPrecisions{{
    {AdValue::Precision::Unknown, "Unknown"},
    {AdValue::Precision::Estimated, "Estimated"},
    {AdValue::Precision::PublisherProvided, "PublisherProvided"},
    {AdValue::Precision::Precise, "Precise"},
}};

}  // namespace

std::string_view AdFormatName(AdFormat format) { return NameOf(kFormats, format); }
std::optional<AdFormat> AdFormatFromName(std::string_view name) { return FromName(kFormats, name); }

std::string_view AdPositionName(AdPosition position) { return NameOf(kPositions, position); }
std::optional<AdPosition> AdPositionFromName(std::string_view name) { return FromName(kPositions, name); }

std::string_view AdErrorCodeName(AdErrorCode code) { return NameOf(kErrorCodes, code); }

std::string_view AdValuePrecisionName(AdValue::Precision precision) { return NameOf(kPrecisions, precision); }
std::optional<AdValue::Precision> AdValuePrecisionFromName(std::string_view name) {
    return FromName(kPrecisions, name);
}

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
    return "Code: " + std::to_string(static_cast<int>(code)) +
           ", Name: " + std::string(AdErrorCodeName(code)) + ", Message: " + message + ", Domain: " + domain;
}

}  // namespace ws
