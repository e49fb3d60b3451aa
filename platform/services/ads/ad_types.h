#pragma once
// Values that travel between the game and an ad network: anchors and sizes of banners, requests,
// errors, paid values, rewards, response and initialisation information, and the event lists the
// network raises. Shared by every network behind the interfaces in this folder.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

// The ad kinds a network serves; banner views are Banner or MediumRectangle by their size.
enum class AdFormat { Banner, MediumRectangle, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
std::string_view AdFormatName(AdFormat format);  // "banner", "mediumRectangle", ... (config keys)
std::optional<AdFormat> AdFormatFromName(std::string_view name);

// Screen anchors of banner views. The numbers are part of the game's data: the game stores and
// compares anchors by these names and numbers.
enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
std::string_view AdPositionName(AdPosition position);  // "Top", "BottomRight", ...
// The anchor whose name is exactly `name`; none for anything else.
std::optional<AdPosition> AdPositionFromName(std::string_view name);

// Banner sizes in points (density-independent pixels).
struct AdSize {
    int width = 0, height = 0;
    static constexpr AdSize Banner() { return {320, 50}; }
    static constexpr AdSize MediumRectangle() { return {300, 250}; }
    constexpr bool operator==(const AdSize&) const = default;
};

// What the game may say about the request; the game sends empty ones.
struct AdRequest {
    std::map<std::string, std::string> extras;
};

// Error codes of loads and shows. Load failures: Internal, InvalidRequest, NetworkError, NoFill.
// Show failures: Internal, AdReused, AdNotReady, AppNotInForeground, AnotherAdShowing.
enum class AdErrorCode {
    Internal,
    InvalidRequest,
    NetworkError,
    NoFill,
    AdReused,
    AdNotReady,
    AppNotInForeground,
    AnotherAdShowing,
};
std::string_view AdErrorCodeName(AdErrorCode code);  // "NoFill", ...

// One mediation adapter's part in a response.
struct AdapterResponse {
    std::string adapterClassName;
    int64_t latencyMillis = 0;
    std::optional<AdErrorCode> error;  // none for the adapter that filled
};

// Which request answered and which adapters were tried, in the order they were tried.
struct ResponseInfo {
    std::string responseId;
    std::string mediationAdapterClassName;  // the adapter that filled; empty when none did
    std::vector<AdapterResponse> adapterResponses;
    // One line for debug output: id, adapter, and each adapter tried.
    std::string ToString() const;
};

struct AdError {
    AdErrorCode code = AdErrorCode::Internal;
    std::string message;
    std::string domain;
    std::string ToString() const;  // "Code: 3, Name: NoFill, Message: ..., Domain: ..."
};

// A load failure also says which request failed and what was tried.
struct LoadAdError : AdError {
    std::optional<ResponseInfo> responseInfo;
};

// A paid event: the value of one impression.
struct AdValue {
    enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
    int64_t valueMicros = 0;   // millionths of the currency unit
    std::string currencyCode;  // ISO 4217, e.g. "USD"
    Precision precision = Precision::Unknown;
};
std::string_view AdValuePrecisionName(AdValue::Precision precision);
std::optional<AdValue::Precision> AdValuePrecisionFromName(std::string_view name);

// What a rewarded ad grants.
struct Reward {
    std::string type;
    double amount = 0;
};

// The state of each mediation adapter when initialisation completed.
struct AdapterStatus {
    enum class State { NotReady, Ready };
    State state = State::NotReady;
    std::string description;
    int64_t latencyMillis = 0;
};
struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapters;  // by adapter class name
};

// A list of handlers a network raises. Handlers may be added from any thread, also while the
// event is being raised; raising calls the handlers present when it started, in the order they
// were added, on the raising thread.
template <class... Args>
class AdEvent {
public:
    void Add(std::function<void(Args...)> handler) {
        std::lock_guard lock(mutex_);
        handlers_.push_back(std::move(handler));
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }
    // For networks: calls every handler.
    void Raise(const Args&... args) const {
        std::vector<std::function<void(Args...)>> now;
        {
            std::lock_guard lock(mutex_);
            now = handlers_;
        }
        for (auto& handler : now)
            if (handler) handler(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void(Args...)>> handlers_;
};

// The six events of an interstitial, rewarded, rewarded-interstitial or app-open ad.
struct FullScreenAdEvents {
    AdEvent<AdValue> paid;
    AdEvent<> impressionRecorded;
    AdEvent<> clicked;
    AdEvent<> fullScreenOpened;
    AdEvent<> fullScreenClosed;
    AdEvent<AdError> fullScreenFailed;
};

// The seven events of a banner view.
struct BannerEvents {
    AdEvent<> loaded;
    AdEvent<LoadAdError> loadFailed;
    AdEvent<AdValue> paid;
    AdEvent<> impressionRecorded;
    AdEvent<> clicked;
    AdEvent<> fullScreenOpened;
    AdEvent<> fullScreenClosed;
};

}  // namespace ws
