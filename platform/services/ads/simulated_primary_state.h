#pragma once
// The state of the primary network's simulation, shared by its sources: the network and the ad
// objects it hands out (simulated_primary_network.cpp), its initialisation, loads and full-screen
// shows (simulated_primary_full_screen.cpp), its banners (simulated_primary_banners.cpp) and the
// scripted mode's controls (primary_network_script.cpp). Everything here is guarded by `mutex`
// unless said; callbacks run on the network's thread through Deliver. Not for the game.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/ads/callback_thread.h"
#include "platform/services/ads/primary_network_script.h"
#include "platform/services/ads/simulated_primary_network.h"

namespace ws {

namespace primary_sim {

using Task = std::function<void()>;
using ErasedCompletion = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>)>;

constexpr const char* kDomain = "ws.ads.primary";
constexpr const char* kDefaultAdapter = "SimulatedPrimaryAdapter";

inline bool IsRewardedKind(AdFormat f) {
    return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial;
}

inline AdError MakeError(AdErrorCode code, std::string message) {
    return AdError{code, std::move(message), kDomain};
}

// How a load will end, decided when it is asked for.
struct LoadOutcome {
    bool fill = false;
    AdErrorCode code = AdErrorCode::NoFill;
    std::string message;
    double latency = 0;
    std::optional<ResponseInfo> response;

    LoadAdError Error() const {
        LoadAdError e;
        e.code = code;
        e.message = message;
        e.domain = kDomain;
        e.responseInfo = response;
        return e;
    }
};

}  // namespace primary_sim

struct SimulatedPrimaryNetwork::Impl final : ShownAd::Owner, std::enable_shared_from_this<Impl> {
    struct Effect {
        bool onCallbackThread;
        primary_sim::Task task;
    };

    struct FullScreenRecord {
        enum class State { Loading, Loaded, Showing, Dismissed };
        uint64_t id = 0;
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        State state = State::Loading;
        bool destroyed = false;
        double loadedAt = 0;
        ResponseInfo response;
        primary_sim::ErasedCompletion completion;  // until the load has answered
        std::function<std::shared_ptr<FullScreenAd>(uint64_t)> make;
        std::weak_ptr<FullScreenAd> ad;
        std::shared_ptr<FullScreenAd> keepAlive;  // while on screen, whoever else lets go
        RewardCallback onReward;
        std::shared_ptr<ShownAd> shown;
        double rewardAt = 0;
        bool rewardAfterDismiss = false;
        bool rewardGiven = false;
    };

    struct BannerRecord {
        uint64_t id = 0;
        std::string unitId;
        AdSize size;
        AdPosition position = AdPosition::Bottom;
        AdFormat format = AdFormat::Banner;
        bool visible = true;
        bool destroyed = false;
        bool loadPending = false;
        uint64_t loadSeq = 0;
        bool hasAd = false;
        bool impressionPending = false;
        AdValue value;
        std::optional<ResponseInfo> response;
        uint64_t refreshEvent = 0;
        std::weak_ptr<BannerView> view;
    };

    Impl(const AdsConfig& c, MainThreadQueue& queue, std::shared_ptr<AdScreen> s, DeviceProbe d)
        : config(c),
          mainThread(queue),
          screen(std::move(s)),
          device(std::move(d)),
          random(c.seed),
          lag(c.primary.callbackDelay.min, c.primary.callbackDelay.max) {}

    // --- ShownAd::Owner ---
    void CloseShownAd(ShownAd& shown) override;
    void ClickShownAd(ShownAd& shown) override;
    double ClockNow() const override {
        std::lock_guard lock(mutex);
        return now;
    }

    // --- calls from the interface (any thread unless said) ---
    void Initialize(std::function<void(const InitializationStatus&)> completion);
    void LoadFullScreen(AdFormat format, std::string unitId, primary_sim::ErasedCompletion completion,
                        std::function<std::shared_ptr<FullScreenAd>(uint64_t)> make);
    bool CanShow(uint64_t id) const;
    void Show(uint64_t id, RewardCallback onReward);  // main thread
    void DestroyAd(uint64_t id);
    ResponseInfo ResponseOf(uint64_t id) const;
    std::shared_ptr<BannerView> CreateBanner(std::string unitId, AdSize size, AdPosition position);
    void BannerLoad(uint64_t id);
    void BannerShow(uint64_t id, bool visible);
    void BannerPosition(uint64_t id, AdPosition position);
    void BannerDestroy(uint64_t id);
    std::optional<ResponseInfo> BannerResponse(uint64_t id) const;
    void Advance(double to);

    // --- under the lock ---
    primary_sim::LoadOutcome DecideLoad(AdFormat format, const std::string& unitId);
    ResponseInfo MakeResponse(bool fill, double latency);
    void FinishFullScreenLoad(uint64_t id, const primary_sim::LoadOutcome& outcome);
    void StartBannerLoad(BannerRecord& banner);
    void FinishBannerLoad(uint64_t id, uint64_t seq, const primary_sim::LoadOutcome& outcome);
    void BannerImpression(BannerRecord& banner);
    void ScheduleRefresh(BannerRecord& banner);
    void CountImpression(AdFormat format) { impressions[format].push_back(now); }
    bool Capped(AdFormat format);
    AdValue DrawValue(AdFormat format);
    InitializationStatus InitStatus() const;
    void FinishInitialization();  // every waiting completion answers
    // A callback for the game, on the network's thread, as late as the configured lag says.
    void Raise(primary_sim::Task task) {
        if (lag.none()) {
            effects.push_back({true, std::move(task)});
            return;
        }
        timeline.At(lag.Due(now, random),
                    [this, task = std::move(task)]() mutable { effects.push_back({true, std::move(task)}); });
    }
    void OnMain(primary_sim::Task task) { effects.push_back({false, std::move(task)}); }
    FullScreenRecord* FindAd(uint64_t id) {
        auto it = ads.find(id);
        return it == ads.end() ? nullptr : &it->second;
    }
    BannerRecord* FindBanner(uint64_t id) {
        auto it = banners.find(id);
        return it == banners.end() || it->second.destroyed ? nullptr : &it->second;
    }
    void Prune();
    // A new ad or view for the unit: the records of what nobody holds any more go, the next id is
    // taken, and it becomes the unit's latest for the script.
    uint64_t NewObject(const std::string& unitId, bool banner);
    // Runs effects: callbacks on the network's thread (waiting for them), main work here.
    void Deliver(std::vector<Effect> batch);
    bool OnMainThread() const { return mainThread.IsMainThread(); }
    // The device is probed on the main thread only; other threads see the last answer.
    void RefreshOnline() {
        if (!OnMainThread()) return;
        const bool answer = device.Online();
        std::lock_guard lock(mutex);
        online = answer;
    }

    const AdsConfig config;
    MainThreadQueue& mainThread;
    const std::shared_ptr<AdScreen> screen;
    const DeviceProbe device;

    mutable std::mutex mutex;
    double now = 0;
    bool online = true;
    SimRandom random;
    CallbackLag lag;
    SimTimeline timeline;
    std::vector<Effect> effects;
    uint64_t nextId = 1;
    std::map<uint64_t, FullScreenRecord> ads;
    std::map<uint64_t, BannerRecord> banners;
    std::map<AdFormat, std::deque<double>> impressions;
    bool initialized = false;
    bool initializing = false;
    std::vector<std::function<void(const InitializationStatus&)>> initWaiting;

    // What the game asked for, by unit; the latest object of each unit for the script.
    CallCounts calls;
    struct Latest {
        bool banner = false;
        uint64_t id = 0;
    };
    std::map<std::string, Latest, std::less<>> latest;

    CallbackThread callbacks;  // last: stops before anything it may touch goes
};

}  // namespace ws
