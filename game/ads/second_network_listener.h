/*
 * Stands as the second network's listener for initialization, loads and shows, and passes the
 * answers on to the ads manager. Its only state is a handle to the manager, so an answer that
 * arrives after the manager has gone is dropped. It neither changes threads nor looks at the unit
 * id; telling the units apart is left to the manager.
 */
#pragma once
// The ad manager as the second network's listener: its answers come on the main thread and go
// straight to the manager, while it is there. For the manager's own sources.

#include "game/ads/ads_manager.h"

namespace ws {

// Being nested, it may call the manager's handlers whatever their access level.
class AdsManager::SecondNetworkListener final : public SecondNetworkInitListener,
                                                public SecondNetworkLoadListener,
                                                public SecondNetworkShowListener {
public:
    explicit SecondNetworkListener(AdsManager& manager) : manager_(&manager) {}

    void OnInitializationComplete() override {
        if (AdsManager* m = manager_.get()) m->OnSecondInitialized();
    }
    void OnInitializationFailed(SecondNetworkInitError error, const std::string& message) override {
        if (AdsManager* m = manager_.get()) m->OnSecondInitFailed(error, message);
    }
    void OnAdLoaded(const std::string& unitId) override {
        if (AdsManager* m = manager_.get()) m->OnSecondLoaded(unitId);
    }
    void OnAdFailedToLoad(const std::string& unitId, SecondNetworkLoadError error,
                          const std::string& message) override {
        if (AdsManager* m = manager_.get()) m->OnSecondLoadFailed(unitId, error, message);
    }
    void OnShowFailure(const std::string& unitId, SecondNetworkShowError error,
                       const std::string& message) override {
        if (AdsManager* m = manager_.get()) m->OnSecondShowFailure(unitId, error, message);
    }
    // Start and click stop here: through this listener the manager hears of a show only by its
    // failure or its completion.
    void OnShowStart(const std::string&) override {}
    void OnShowClick(const std::string&) override {}
    void OnShowComplete(const std::string& unitId, ShowCompletionState state) override {
        if (AdsManager* m = manager_.get()) m->OnSecondShowComplete(unitId, state);
    }

private:
    Ref<AdsManager> manager_;
};

}  // namespace ws
