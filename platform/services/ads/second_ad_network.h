#pragma once
// The second ad network: ad units (placements) are loaded and shown by name, and every answer
// goes to a listener, on the main thread.
//
// Listeners are held weakly: one that is gone when its answer comes simply misses it. A load
// without a listener still loads; nobody hears how it went.

#include <memory>
#include <string>
#include <string_view>

namespace ws {

enum class SecondNetworkInitError { Internal, InvalidArgument, AdBlockerDetected };
enum class SecondNetworkLoadError { InitializeFailed, Internal, InvalidArgument, NoFill, Timeout };
enum class SecondNetworkShowError {
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    Internal,
    Timeout,
};
// How a shown ad ended. The numbers are the network's own: Completed (1) means watched to the end.
enum class ShowCompletionState { Skipped = 0, Completed = 1, Unknown = 2 };

std::string_view SecondNetworkErrorName(SecondNetworkInitError error);  // "INTERNAL_ERROR", ...
std::string_view SecondNetworkErrorName(SecondNetworkLoadError error);  // "NO_FILL", ...
std::string_view SecondNetworkErrorName(SecondNetworkShowError error);  // "NOT_READY", ...
std::string_view ShowCompletionStateName(ShowCompletionState state);    // "COMPLETED", ...

class SecondNetworkInitListener {
public:
    virtual ~SecondNetworkInitListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(SecondNetworkInitError error, const std::string& message) = 0;
};

class SecondNetworkLoadListener {
public:
    virtual ~SecondNetworkLoadListener() = default;
    virtual void OnAdLoaded(const std::string& unitId) = 0;
    virtual void OnAdFailedToLoad(const std::string& unitId, SecondNetworkLoadError error,
                                  const std::string& message) = 0;
};

class SecondNetworkShowListener {
public:
    virtual ~SecondNetworkShowListener() = default;
    virtual void OnShowFailure(const std::string& unitId, SecondNetworkShowError error,
                               const std::string& message) = 0;
    virtual void OnShowStart(const std::string& unitId) = 0;
    virtual void OnShowClick(const std::string& unitId) = 0;
    virtual void OnShowComplete(const std::string& unitId, ShowCompletionState state) = 0;
};

class SecondAdNetwork {
public:
    virtual ~SecondAdNetwork() = default;
    virtual void Initialize(std::string gameId, bool testMode,
                            std::weak_ptr<SecondNetworkInitListener> listener) = 0;
    virtual void Load(std::string unitId, std::weak_ptr<SecondNetworkLoadListener> listener = {}) = 0;
    virtual void Show(std::string unitId, std::weak_ptr<SecondNetworkShowListener> listener) = 0;
};

}  // namespace ws
