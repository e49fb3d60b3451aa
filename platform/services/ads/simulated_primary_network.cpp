#include "platform/services/ads/simulated_primary_network.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>

#include "platform/services/ads/callback_thread.h"

namespace ws {

namespace {

using Task = std::function<void()>;
using ErasedCompletion = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>)>;

constexpr const char* kDomain = "ws.ads.primary";
constexpr const char* kDefaultAdapter = "SimulatedPrimaryAdapter";

bool IsRewardedKind(AdFormat f) { return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial; }

AdError MakeError(AdErrorCode code, std::string message) {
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

}  // namespace

// --- the simulation's state, shared with the ad objects it hands out ---

struct SimulatedPrimaryNetwork::Impl final : ShownAd::Owner, std::enable_shared_from_this<Impl> {
    struct Effect {
        bool onCallbackThread;
        Task task;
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
        ErasedCompletion completion;  // until the load has answered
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
        : config(c), mainThread(queue), screen(std::move(s)), device(std::move(d)), random(c.seed) {}

    // --- ShownAd::Owner ---
    void CloseShownAd(ShownAd& shown) override;
    void ClickShownAd(ShownAd& shown) override;
    double ClockNow() const override {
        std::lock_guard lock(mutex);
        return now;
    }

    // --- calls from the interface (any thread unless said) ---
    void Initialize(std::function<void(const InitializationStatus&)> completion);
    void LoadFullScreen(AdFormat format, std::string unitId, ErasedCompletion completion,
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
    LoadOutcome DecideLoad(AdFormat format, const std::string& unitId);
    ResponseInfo MakeResponse(bool fill, double latency);
    void FinishFullScreenLoad(uint64_t id, const LoadOutcome& outcome);
    void StartBannerLoad(BannerRecord& banner);
    void FinishBannerLoad(uint64_t id, uint64_t seq, const LoadOutcome& outcome);
    void BannerImpression(BannerRecord& banner);
    void ScheduleRefresh(BannerRecord& banner);
    void CountImpression(AdFormat format) { impressions[format].push_back(now); }
    bool Capped(AdFormat format);
    AdValue DrawValue(AdFormat format);
    InitializationStatus InitStatus() const;
    void Raise(Task task) { effects.push_back({true, std::move(task)}); }
    void OnMain(Task task) { effects.push_back({false, std::move(task)}); }
    FullScreenRecord* FindAd(uint64_t id) {
        auto it = ads.find(id);
        return it == ads.end() ? nullptr : &it->second;
    }
    BannerRecord* FindBanner(uint64_t id) {
        auto it = banners.find(id);
        return it == banners.end() || it->second.destroyed ? nullptr : &it->second;
    }
    void Prune();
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
    int initCalls = 0;
    std::map<std::string, int, std::less<>> loadCalls;
    std::map<std::string, int, std::less<>> showCalls;
    struct Latest {
        bool banner = false;
        uint64_t id = 0;
    };
    std::map<std::string, Latest, std::less<>> latest;

    CallbackThread callbacks;  // last: stops before anything it may touch goes
};

namespace {

using Impl = SimulatedPrimaryNetwork::Impl;

template <class Base>
class SimFullScreen : public Base {
public:
    SimFullScreen(std::weak_ptr<Impl> impl, uint64_t id) : impl_(std::move(impl)), id_(id) {}
    bool CanShowAd() const override {
        auto impl = impl_.lock();
        return impl && impl->CanShow(id_);
    }
    void Destroy() override {
        if (auto impl = impl_.lock()) impl->DestroyAd(id_);
    }
    ResponseInfo GetResponseInfo() const override {
        auto impl = impl_.lock();
        return impl ? impl->ResponseOf(id_) : ResponseInfo{};
    }

protected:
    void ShowWith(RewardCallback onReward) {
        auto impl = impl_.lock();
        if (!impl) return;
        if (!impl->OnMainThread()) {
            // Shows belong on the main thread; a call from elsewhere is carried there.
            impl->mainThread.Post([weak = impl_, id = id_, onReward = std::move(onReward)]() mutable {
                if (auto i = weak.lock()) i->Show(id, std::move(onReward));
            });
            return;
        }
        impl->Show(id_, std::move(onReward));
    }

private:
    std::weak_ptr<Impl> impl_;
    uint64_t id_;
};

class SimInterstitial final : public SimFullScreen<InterstitialAd> {
public:
    using SimFullScreen::SimFullScreen;
    void Show() override { ShowWith(nullptr); }
};

class SimAppOpen final : public SimFullScreen<AppOpenAd> {
public:
    using SimFullScreen::SimFullScreen;
    void Show() override { ShowWith(nullptr); }
};

class SimRewarded final : public SimFullScreen<RewardedAd> {
public:
    using SimFullScreen::SimFullScreen;
    void Show(RewardCallback onReward) override { ShowWith(std::move(onReward)); }
};

class SimRewardedInterstitial final : public SimFullScreen<RewardedInterstitialAd> {
public:
    using SimFullScreen::SimFullScreen;
    void Show(RewardCallback onReward) override { ShowWith(std::move(onReward)); }
};

class SimBanner final : public BannerView {
public:
    SimBanner(std::weak_ptr<Impl> impl, uint64_t id) : impl_(std::move(impl)), id_(id) {}
    void LoadAd(const AdRequest&) override {
        With([&](Impl& i) { i.BannerLoad(id_); });
    }
    void Show() override {
        With([&](Impl& i) { i.BannerShow(id_, true); });
    }
    void Hide() override {
        With([&](Impl& i) { i.BannerShow(id_, false); });
    }
    void SetPosition(AdPosition position) override {
        With([&](Impl& i) { i.BannerPosition(id_, position); });
    }
    void Destroy() override {
        With([&](Impl& i) { i.BannerDestroy(id_); });
    }
    std::optional<ResponseInfo> GetResponseInfo() const override {
        auto impl = impl_.lock();
        return impl ? impl->BannerResponse(id_) : std::nullopt;
    }

private:
    template <class F>
    void With(F&& f) {
        if (auto impl = impl_.lock()) f(*impl);
    }
    std::weak_ptr<Impl> impl_;
    uint64_t id_;
};

}  // namespace

// --- initialisation ---

InitializationStatus Impl::InitStatus() const {
    InitializationStatus status;
    const std::vector<std::string> names =
        config.primary.adapters.empty() ? std::vector<std::string>{kDefaultAdapter} : config.primary.adapters;
    for (const std::string& name : names) {
        AdapterStatus a;
        a.state = online ? AdapterStatus::State::Ready : AdapterStatus::State::NotReady;
        a.description = online ? "ready" : "the network is unavailable";
        a.latencyMillis = static_cast<int64_t>(std::lround(config.primary.initDelay * 1000));
        status.adapters[name] = a;
    }
    return status;
}

void Impl::Initialize(std::function<void(const InitializationStatus&)> completion) {
    RefreshOnline();
    std::lock_guard lock(mutex);
    ++initCalls;
    if (config.scripted) {
        initWaiting.push_back(std::move(completion));
        return;
    }
    if (initialized) {
        timeline.At(now, [this, completion = std::move(completion)] {
            Raise([completion, status = InitStatus()] {
                if (completion) completion(status);
            });
        });
        return;
    }
    initWaiting.push_back(std::move(completion));
    if (initializing) return;
    initializing = true;
    timeline.At(now + config.primary.initDelay, [this] {
        initialized = true;
        const InitializationStatus status = InitStatus();
        for (auto& waiting : initWaiting)
            Raise([completion = std::move(waiting), status] {
                if (completion) completion(status);
            });
        initWaiting.clear();
    });
}

// --- loads ---

ResponseInfo Impl::MakeResponse(bool fill, double latency) {
    ResponseInfo info;
    info.responseId = random.HexId(24);
    const std::vector<std::string> names =
        config.primary.adapters.empty() ? std::vector<std::string>{kDefaultAdapter} : config.primary.adapters;
    const int count = static_cast<int>(names.size());
    // A waterfall: the adapters before the one that filled were tried and had nothing.
    const int filled = fill ? random.Index(count) : count;
    const int tried = std::min(count, filled + 1);
    const int64_t share = static_cast<int64_t>(std::lround(latency * 1000 / tried));
    for (int i = 0; i < tried; ++i) {
        AdapterResponse a{names[static_cast<size_t>(i)], share, std::nullopt};
        if (i != filled) a.error = AdErrorCode::NoFill;
        info.adapterResponses.push_back(a);
    }
    if (fill) info.mediationAdapterClassName = names[static_cast<size_t>(filled)];
    return info;
}

bool Impl::Capped(AdFormat format) {
    const AdFormatConfig& f = config.primary.Format(format);
    if (!f.capped()) return false;
    auto& shown = impressions[format];
    while (!shown.empty() && shown.front() <= now - f.capSeconds) shown.pop_front();
    return static_cast<int>(shown.size()) >= f.capImpressions;
}

LoadOutcome Impl::DecideLoad(AdFormat format, const std::string& unitId) {
    const AdFormatConfig& f = config.primary.Format(format);
    LoadOutcome o;
    o.latency = random.Uniform(f.loadLatency.min, f.loadLatency.max);
    if (unitId.empty()) {
        o.code = AdErrorCode::InvalidRequest;
        o.message = "the ad unit id is empty";
        o.latency = f.loadLatency.min;
        return o;
    }
    if (!online) {
        o.code = AdErrorCode::NetworkError;
        o.message = "the network is unavailable";
        return o;
    }
    if (random.Chance(f.internalErrorRate)) {
        o.code = AdErrorCode::Internal;
        o.message = "internal error";
        o.response = MakeResponse(false, o.latency);
        return o;
    }
    if (Capped(format)) {
        o.message = "no fill: frequency cap reached";
        o.response = MakeResponse(false, o.latency);
        return o;
    }
    o.fill = random.Chance(f.fillRate);
    if (!o.fill) o.message = "no fill";
    o.response = MakeResponse(o.fill, o.latency);
    return o;
}

void Impl::Prune() {
    for (auto it = ads.begin(); it != ads.end();) {
        const auto& r = it->second;
        const bool finished =
            r.state == FullScreenRecord::State::Dismissed || r.state == FullScreenRecord::State::Loaded;
        if (finished && !r.keepAlive && r.ad.expired())
            it = ads.erase(it);
        else
            ++it;
    }
    for (auto it = banners.begin(); it != banners.end();) {
        if (it->second.destroyed || it->second.view.expired()) {
            timeline.Cancel(it->second.refreshEvent);
            it = banners.erase(it);
        } else {
            ++it;
        }
    }
}

void Impl::LoadFullScreen(AdFormat format, std::string unitId, ErasedCompletion completion,
                          std::function<std::shared_ptr<FullScreenAd>(uint64_t)> make) {
    RefreshOnline();
    std::lock_guard lock(mutex);
    Prune();
    FullScreenRecord r;
    r.id = nextId++;
    r.format = format;
    r.unitId = unitId;
    r.completion = std::move(completion);
    r.make = std::move(make);
    ++loadCalls[unitId];
    latest[unitId] = {false, r.id};
    const uint64_t id = r.id;
    ads.emplace(id, std::move(r));
    if (config.scripted) return;
    LoadOutcome outcome = DecideLoad(format, unitId);
    const double due = now + outcome.latency;
    timeline.At(due, [this, id, outcome = std::move(outcome)] { FinishFullScreenLoad(id, outcome); });
}

void Impl::FinishFullScreenLoad(uint64_t id, const LoadOutcome& outcome) {
    FullScreenRecord* r = FindAd(id);
    if (!r) return;
    ErasedCompletion completion = std::move(r->completion);
    if (!outcome.fill) {
        ads.erase(id);
        Raise([completion, error = outcome.Error()] {
            if (completion) completion(nullptr, error);
        });
        return;
    }
    r->state = FullScreenRecord::State::Loaded;
    r->loadedAt = now;
    r->response = outcome.response.value_or(ResponseInfo{});
    std::shared_ptr<FullScreenAd> ad = r->make(id);
    r->ad = ad;
    Raise([completion, ad] {
        if (completion) completion(ad, std::nullopt);
    });
}

// --- full-screen ads ---

bool Impl::CanShow(uint64_t id) const {
    std::lock_guard lock(mutex);
    auto it = ads.find(id);
    return it != ads.end() && !it->second.destroyed && it->second.state == FullScreenRecord::State::Loaded;
}

ResponseInfo Impl::ResponseOf(uint64_t id) const {
    std::lock_guard lock(mutex);
    auto it = ads.find(id);
    return it == ads.end() ? ResponseInfo{} : it->second.response;
}

void Impl::DestroyAd(uint64_t id) {
    std::lock_guard lock(mutex);
    FullScreenRecord* r = FindAd(id);
    if (!r) return;
    // One on screen finishes its show first; it only cannot be shown again.
    if (r->state == FullScreenRecord::State::Showing)
        r->destroyed = true;
    else
        ads.erase(id);
}

AdValue Impl::DrawValue(AdFormat format) {
    const AdFormatConfig& f = config.primary.Format(format);
    // eCPM is per thousand impressions; one impression in millionths: ecpm / 1000 * 1e6.
    const double micros = random.Uniform(f.ecpm.min, f.ecpm.max) * 1000;
    return AdValue{static_cast<int64_t>(std::llround(micros)), config.currency, config.precision};
}

void Impl::Show(uint64_t id, RewardCallback onReward) {
    assert(OnMainThread());
    const bool foreground = device.InForeground();
    const bool screenBusy = screen->busy();
    std::shared_ptr<ShownAd> shown;
    {
        std::lock_guard lock(mutex);
        FullScreenRecord* r = FindAd(id);
        if (!r || r->destroyed) return;
        ++showCalls[r->unitId];
        using State = FullScreenRecord::State;
        if (config.scripted) {
            r->onReward = std::move(onReward);
            if (r->state == State::Loaded) r->state = State::Showing;
            return;
        }
        const AdFormatConfig& f = config.primary.Format(r->format);
        std::optional<AdError> error;
        if (r->state == State::Showing || r->state == State::Dismissed)
            error = MakeError(AdErrorCode::AdReused, "the ad has already been shown");
        else if (r->state != State::Loaded)
            error = MakeError(AdErrorCode::AdNotReady, "the ad has not loaded");
        else if (screenBusy)
            error = MakeError(AdErrorCode::AnotherAdShowing, "another full-screen ad is on screen");
        else if (!foreground)
            error = MakeError(AdErrorCode::AppNotInForeground, "the app is not in the foreground");
        else if (random.Chance(f.showFailureRate))
            error = MakeError(AdErrorCode::Internal, "the ad could not be presented");
        if (error) {
            timeline.At(now, [this, ad = r->ad, error = *error] {
                if (auto a = ad.lock()) Raise([a, error] { a->events().fullScreenFailed.Raise(error); });
            });
            return;
        }

        const double start = now;
        const double countdown = f.countdown;
        const bool rewarded = IsRewardedKind(r->format);
        r->state = State::Showing;
        r->keepAlive = r->ad.lock();
        r->onReward = std::move(onReward);
        r->rewardAt = start + std::max(0.0, countdown - std::min(kRewardLead, countdown / 2));
        r->rewardAfterDismiss = f.rewardTiming == RewardTiming::AfterDismiss ||
                                (f.rewardTiming == RewardTiming::Either && random.Chance(0.5));
        // Past its lifetime an app-open ad is still shown, but nobody pays for it.
        const bool stale = r->format == AdFormat::AppOpen && start - r->loadedAt >= kAppOpenLifetime;
        const AdValue value = DrawValue(r->format);
        shown = std::make_shared<ShownAd>(ShownAd::Info{r->format, r->unitId, "primary", countdown, rewarded},
                                          start, weak_from_this());
        r->shown = shown;

        auto showing = [this, id]() -> FullScreenRecord* {
            FullScreenRecord* rec = FindAd(id);
            return rec && rec->state == State::Showing ? rec : nullptr;
        };
        std::shared_ptr<FullScreenAd> ad = r->keepAlive;
        timeline.At(start, [this, ad] { Raise([ad] { ad->events().fullScreenOpened.Raise(); }); });
        timeline.At(start + std::min(kImpressionDelay, countdown),
                    [this, ad, showing, stale, value, format = r->format] {
                        if (!showing()) return;
                        CountImpression(format);
                        Raise([ad] { ad->events().impressionRecorded.Raise(); });
                        if (!stale) Raise([ad, value] { ad->events().paid.Raise(value); });
                    });
        if (random.Chance(f.clickRate)) {
            const double at = start + random.Uniform(std::min(0.5, countdown), countdown * 0.8);
            timeline.At(at, [this, ad, showing] {
                if (showing()) Raise([ad] { ad->events().clicked.Raise(); });
            });
        }
        if (rewarded && !r->rewardAfterDismiss) {
            timeline.At(r->rewardAt, [this, showing, reward = f.reward] {
                FullScreenRecord* rec = showing();
                if (!rec || rec->rewardGiven) return;
                rec->rewardGiven = true;
                if (rec->onReward) Raise([cb = rec->onReward, reward] { cb(reward); });
            });
        }
        std::weak_ptr<ShownAd> weakShown = shown;
        if (!f.watchToEnd) {
            // The simulated viewer loses patience well before the end.
            timeline.At(start + countdown * 0.4, [this, weakShown] {
                OnMain([weakShown] {
                    if (auto s = weakShown.lock()) s->Close();
                });
            });
        }
        timeline.At(start + countdown, [this, weakShown] {
            OnMain([screen = screen, weakShown] {
                if (auto s = weakShown.lock()) screen->CountdownOver(*s);
            });
        });
    }
    screen->Present(shown);
}

void Impl::CloseShownAd(ShownAd& shown) {
    std::lock_guard lock(mutex);
    for (auto& [id, r] : ads) {
        if (r.shown.get() != &shown) continue;
        if (r.state != FullScreenRecord::State::Showing) return;
        r.state = FullScreenRecord::State::Dismissed;
        const bool earned = IsRewardedKind(r.format) && now >= r.rewardAt;
        const Reward reward = config.primary.Format(r.format).reward;
        timeline.At(now, [this, id = id, earned, reward] {
            FullScreenRecord* rec = FindAd(id);
            if (!rec) return;
            std::shared_ptr<FullScreenAd> ad = std::move(rec->keepAlive);
            if (ad) Raise([ad] { ad->events().fullScreenClosed.Raise(); });
            if (earned && rec->rewardAfterDismiss && !rec->rewardGiven && rec->onReward) {
                rec->rewardGiven = true;
                Raise([cb = rec->onReward, reward] { cb(reward); });
            }
            rec->shown.reset();
            if (rec->destroyed) ads.erase(id);
        });
        return;
    }
}

void Impl::ClickShownAd(ShownAd& shown) {
    std::lock_guard lock(mutex);
    for (auto& [id, r] : ads) {
        if (r.shown.get() != &shown || r.state != FullScreenRecord::State::Showing) continue;
        timeline.At(now, [this, ad = r.keepAlive] {
            if (ad) Raise([ad] { ad->events().clicked.Raise(); });
        });
        return;
    }
}

// --- banners ---

std::shared_ptr<BannerView> Impl::CreateBanner(std::string unitId, AdSize size, AdPosition position) {
    std::lock_guard lock(mutex);
    Prune();
    BannerRecord b;
    b.id = nextId++;
    b.unitId = unitId;
    b.size = size;
    b.position = position;
    b.format = size == AdSize::MediumRectangle() ? AdFormat::MediumRectangle : AdFormat::Banner;
    auto view = std::make_shared<SimBanner>(weak_from_this(), b.id);
    b.view = view;
    latest[unitId] = {true, b.id};
    banners.emplace(b.id, std::move(b));
    return view;
}

void Impl::StartBannerLoad(BannerRecord& b) {
    LoadOutcome outcome = DecideLoad(b.format, b.unitId);
    const uint64_t seq = ++b.loadSeq;
    b.loadPending = true;
    timeline.At(now + outcome.latency,
                [this, id = b.id, seq, outcome = std::move(outcome)] { FinishBannerLoad(id, seq, outcome); });
}

void Impl::BannerLoad(uint64_t id) {
    RefreshOnline();
    std::lock_guard lock(mutex);
    BannerRecord* b = FindBanner(id);
    if (!b) return;
    ++loadCalls[b->unitId];
    if (config.scripted) {
        b->loadPending = true;
        return;
    }
    StartBannerLoad(*b);
}

void Impl::FinishBannerLoad(uint64_t id, uint64_t seq, const LoadOutcome& outcome) {
    BannerRecord* b = FindBanner(id);
    if (!b || seq != b->loadSeq) return;  // destroyed, or a newer load replaced this one
    b->loadPending = false;
    auto view = b->view.lock();
    if (!view) return;
    if (!outcome.fill) {
        Raise([view, error = outcome.Error()] { view->events().loadFailed.Raise(error); });
        if (b->hasAd) ScheduleRefresh(*b);  // a failed refresh keeps the old ad and tries again
        return;
    }
    b->hasAd = true;
    b->response = outcome.response;
    b->impressionPending = true;
    b->value = DrawValue(b->format);
    Raise([view] { view->events().loaded.Raise(); });
    if (b->visible) BannerImpression(*b);
    ScheduleRefresh(*b);
}

void Impl::BannerImpression(BannerRecord& b) {
    auto view = b.view.lock();
    if (!view) return;
    b.impressionPending = false;
    CountImpression(b.format);
    Raise([view] { view->events().impressionRecorded.Raise(); });
    Raise([view, value = b.value] { view->events().paid.Raise(value); });
}

void Impl::ScheduleRefresh(BannerRecord& b) {
    const double every = config.primary.Format(b.format).refreshSeconds;
    if (every <= 0) return;
    timeline.Cancel(b.refreshEvent);
    b.refreshEvent = timeline.At(Later(now, every), [this, id = b.id] {
        BannerRecord* rec = FindBanner(id);
        if (!rec) return;
        rec->refreshEvent = 0;
        // Hidden banners do not refresh; the timer goes round again.
        if (rec->visible)
            StartBannerLoad(*rec);
        else
            ScheduleRefresh(*rec);
    });
}

void Impl::BannerShow(uint64_t id, bool visible) {
    std::lock_guard lock(mutex);
    BannerRecord* b = FindBanner(id);
    if (!b) return;
    b->visible = visible;
    if (visible && b->hasAd && b->impressionPending && !config.scripted) {
        timeline.At(now, [this, id] {
            BannerRecord* rec = FindBanner(id);
            if (rec && rec->visible && rec->impressionPending) BannerImpression(*rec);
        });
    }
}

void Impl::BannerPosition(uint64_t id, AdPosition position) {
    std::lock_guard lock(mutex);
    if (BannerRecord* b = FindBanner(id)) b->position = position;
}

void Impl::BannerDestroy(uint64_t id) {
    std::lock_guard lock(mutex);
    BannerRecord* b = FindBanner(id);
    if (!b) return;
    timeline.Cancel(b->refreshEvent);
    b->destroyed = true;
    b->visible = false;
    b->loadPending = false;
}

std::optional<ResponseInfo> Impl::BannerResponse(uint64_t id) const {
    std::lock_guard lock(mutex);
    auto it = banners.find(id);
    return it == banners.end() ? std::nullopt : it->second.response;
}

// --- the clock ---

void Impl::Deliver(std::vector<Effect> batch) {
    std::vector<Task> run;
    for (Effect& e : batch) {
        if (e.onCallbackThread) {
            run.push_back(std::move(e.task));
            continue;
        }
        callbacks.RunAndWait(std::move(run));
        run.clear();
        e.task();
    }
    callbacks.RunAndWait(std::move(run));
}

void Impl::Advance(double to) {
    RefreshOnline();
    // Main-thread work may schedule more for this moment (a close at the countdown's end); a
    // few rounds settle it.
    for (int round = 0; round < 16; ++round) {
        std::vector<Effect> batch;
        {
            std::lock_guard lock(mutex);
            now = std::max(now, to);
            SimTimeline::Action action;
            while (timeline.PopDue(now, action)) action();
            batch.swap(effects);
        }
        if (batch.empty()) return;
        Deliver(std::move(batch));
    }
}

// --- the network ---

SimulatedPrimaryNetwork::SimulatedPrimaryNetwork(const AdsConfig& config, MainThreadQueue& mainThread,
                                                 std::shared_ptr<AdScreen> screen, DeviceProbe device)
    : impl_(std::make_shared<Impl>(config, mainThread, std::move(screen), std::move(device))),
      script_(std::make_unique<PrimaryNetworkScript>(*impl_)) {}

SimulatedPrimaryNetwork::~SimulatedPrimaryNetwork() = default;

void SimulatedPrimaryNetwork::Initialize(std::function<void(const InitializationStatus&)> completion) {
    impl_->Initialize(std::move(completion));
}

std::shared_ptr<BannerView> SimulatedPrimaryNetwork::CreateBannerView(std::string unitId, AdSize size,
                                                                      AdPosition position) {
    return impl_->CreateBanner(std::move(unitId), size, position);
}

namespace {
template <class Ad, class Sim>
void Load(Impl& impl, AdFormat format, std::string unitId, AdLoadCompletion<Ad> completion) {
    std::weak_ptr<Impl> weak = impl.weak_from_this();
    impl.LoadFullScreen(
        format, std::move(unitId),
        [completion = std::move(completion)](std::shared_ptr<FullScreenAd> ad,
                                             std::optional<LoadAdError> error) {
            if (completion) completion(std::static_pointer_cast<Ad>(ad), std::move(error));
        },
        [weak](uint64_t id) -> std::shared_ptr<FullScreenAd> { return std::make_shared<Sim>(weak, id); });
}
}  // namespace

void SimulatedPrimaryNetwork::LoadInterstitial(std::string unitId, const AdRequest&,
                                               AdLoadCompletion<InterstitialAd> completion) {
    Load<InterstitialAd, SimInterstitial>(*impl_, AdFormat::Interstitial, std::move(unitId),
                                          std::move(completion));
}

void SimulatedPrimaryNetwork::LoadRewarded(std::string unitId, const AdRequest&,
                                           AdLoadCompletion<RewardedAd> completion) {
    Load<RewardedAd, SimRewarded>(*impl_, AdFormat::Rewarded, std::move(unitId), std::move(completion));
}

void SimulatedPrimaryNetwork::LoadRewardedInterstitial(std::string unitId, const AdRequest&,
                                                       AdLoadCompletion<RewardedInterstitialAd> completion) {
    Load<RewardedInterstitialAd, SimRewardedInterstitial>(*impl_, AdFormat::RewardedInterstitial,
                                                          std::move(unitId), std::move(completion));
}

void SimulatedPrimaryNetwork::LoadAppOpen(std::string unitId, const AdRequest&,
                                          AdLoadCompletion<AppOpenAd> completion) {
    Load<AppOpenAd, SimAppOpen>(*impl_, AdFormat::AppOpen, std::move(unitId), std::move(completion));
}

void SimulatedPrimaryNetwork::RunOnMainThread(std::function<void()> action) {
    impl_->mainThread.Post(std::move(action));
}

void SimulatedPrimaryNetwork::Advance(double now) { impl_->Advance(now); }

std::vector<SimulatedPrimaryNetwork::BannerOnScreen> SimulatedPrimaryNetwork::VisibleBanners() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<BannerOnScreen> out;
    for (const auto& [id, b] : impl_->banners)
        if (b.visible && !b.destroyed && b.hasAd && !b.view.expired())
            out.push_back({id, b.unitId, b.size, b.position});
    return out;
}

void SimulatedPrimaryNetwork::ClickBanner(uint64_t id) {
    Impl& n = *impl_;
    std::lock_guard lock(n.mutex);
    Impl::BannerRecord* b = n.FindBanner(id);
    if (!b || !b->visible || !b->hasAd || n.config.scripted) return;
    auto view = b->view.lock();
    if (!view) return;
    n.timeline.At(n.now, [&n, view] {
        n.Raise([view] { view->events().clicked.Raise(); });
        n.Raise([view] { view->events().fullScreenOpened.Raise(); });
    });
    n.timeline.At(n.now + kLandingSeconds,
                  [&n, view] { n.Raise([view] { view->events().fullScreenClosed.Raise(); }); });
}

bool SimulatedPrimaryNetwork::IsCallbackThread() const { return impl_->callbacks.IsCurrent(); }

PrimaryNetworkScript& SimulatedPrimaryNetwork::script() {
    assert(impl_->config.scripted && "the script drives a network in scripted mode");
    return *script_;
}

// --- the script ---

namespace {
template <class Map>
int CountOf(const Map& map, std::string_view key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}
}  // namespace

int PrimaryNetworkScript::initializeCalls() const {
    std::lock_guard lock(impl_.mutex);
    return impl_.initCalls;
}

int PrimaryNetworkScript::loadCalls(std::string_view unitId) const {
    std::lock_guard lock(impl_.mutex);
    return CountOf(impl_.loadCalls, unitId);
}

int PrimaryNetworkScript::showCalls(std::string_view unitId) const {
    std::lock_guard lock(impl_.mutex);
    return CountOf(impl_.showCalls, unitId);
}

int PrimaryNetworkScript::pendingLoads(std::string_view unitId) const {
    std::lock_guard lock(impl_.mutex);
    int n = 0;
    for (const auto& [id, r] : impl_.ads)
        n += r.unitId == unitId && r.state == Impl::FullScreenRecord::State::Loading;
    for (const auto& [id, b] : impl_.banners) n += b.unitId == unitId && !b.destroyed && b.loadPending;
    return n;
}

std::optional<PrimaryNetworkScript::BannerState> PrimaryNetworkScript::Banner(std::string_view unitId) const {
    std::lock_guard lock(impl_.mutex);
    auto it = impl_.latest.find(unitId);
    if (it == impl_.latest.end() || !it->second.banner) return std::nullopt;
    auto b = impl_.banners.find(it->second.id);
    if (b == impl_.banners.end()) return BannerState{false, true, AdPosition::Bottom, {}};
    return BannerState{b->second.visible, b->second.destroyed, b->second.position, b->second.size};
}

bool PrimaryNetworkScript::CompleteInitialization() {
    std::vector<Impl::Effect> batch;
    {
        std::lock_guard lock(impl_.mutex);
        if (impl_.initWaiting.empty()) return false;
        impl_.initialized = true;
        const InitializationStatus status = impl_.InitStatus();
        for (auto& waiting : impl_.initWaiting)
            impl_.Raise([completion = std::move(waiting), status] {
                if (completion) completion(status);
            });
        impl_.initWaiting.clear();
        batch.swap(impl_.effects);
    }
    impl_.Deliver(std::move(batch));
    return true;
}

namespace {

// Finds the oldest unanswered load of a unit and lets `answer` raise its callback.
template <class FullScreen, class Banner>
bool AnswerLoad(Impl& impl, std::string_view unitId, FullScreen&& fullScreen, Banner&& banner) {
    std::vector<Impl::Effect> batch;
    {
        std::lock_guard lock(impl.mutex);
        Impl::FullScreenRecord* ad = nullptr;
        for (auto& [id, r] : impl.ads)
            if (r.unitId == unitId && r.state == Impl::FullScreenRecord::State::Loading) {
                ad = &r;
                break;
            }
        Impl::BannerRecord* view = nullptr;
        for (auto& [id, b] : impl.banners)
            if (b.unitId == unitId && !b.destroyed && b.loadPending) {
                view = &b;
                break;
            }
        if (ad && view) {
            if (ad->id < view->id)
                view = nullptr;
            else
                ad = nullptr;
        }
        if (ad) {
            if (!fullScreen(*ad)) return false;
        } else if (view) {
            auto v = view->view.lock();
            view->loadPending = false;
            if (!v || !banner(*view, v)) return false;
        } else {
            return false;
        }
        batch.swap(impl.effects);
    }
    impl.Deliver(std::move(batch));
    return true;
}

ResponseInfo ScriptedResponse(Impl& impl, bool fill) { return impl.MakeResponse(fill, 0); }

}  // namespace

bool PrimaryNetworkScript::FillLoad(std::string_view unitId) {
    return AnswerLoad(
        impl_, unitId,
        [&](Impl::FullScreenRecord& r) {
            r.state = Impl::FullScreenRecord::State::Loaded;
            r.loadedAt = impl_.now;
            r.response = ScriptedResponse(impl_, true);
            std::shared_ptr<FullScreenAd> ad = r.make(r.id);
            r.ad = ad;
            impl_.Raise([completion = std::move(r.completion), ad] {
                if (completion) completion(ad, std::nullopt);
            });
            return true;
        },
        [&](Impl::BannerRecord& b, const std::shared_ptr<BannerView>& view) {
            b.hasAd = true;
            b.response = ScriptedResponse(impl_, true);
            impl_.Raise([view] { view->events().loaded.Raise(); });
            return true;
        });
}

bool PrimaryNetworkScript::FailLoad(std::string_view unitId, AdErrorCode code) {
    LoadAdError error;
    error.code = code;
    error.message = "scripted failure";
    error.domain = kDomain;
    return AnswerLoad(
        impl_, unitId,
        [&](Impl::FullScreenRecord& r) {
            error.responseInfo = ScriptedResponse(impl_, false);
            impl_.Raise([completion = std::move(r.completion), error] {
                if (completion) completion(nullptr, error);
            });
            impl_.ads.erase(r.id);
            return true;
        },
        [&](Impl::BannerRecord&, const std::shared_ptr<BannerView>& view) {
            error.responseInfo = ScriptedResponse(impl_, false);
            impl_.Raise([view, error] { view->events().loadFailed.Raise(error); });
            return true;
        });
}

bool PrimaryNetworkScript::AnswerLoadWithNothing(std::string_view unitId) {
    return AnswerLoad(
        impl_, unitId,
        [&](Impl::FullScreenRecord& r) {
            impl_.Raise([completion = std::move(r.completion)] {
                if (completion) completion(nullptr, std::nullopt);
            });
            impl_.ads.erase(r.id);
            return true;
        },
        [](Impl::BannerRecord&, const std::shared_ptr<BannerView>&) { return false; });
}

namespace {

// Raises an event on the unit's latest ad or view: `fullScreen` gets the record and the ad,
// `banner` the view; either may decline (false) when the event does not apply.
template <class FullScreen, class Banner>
bool FireOnLatest(Impl& impl, std::string_view unitId, FullScreen&& fullScreen, Banner&& banner) {
    std::vector<Impl::Effect> batch;
    {
        std::lock_guard lock(impl.mutex);
        auto it = impl.latest.find(unitId);
        if (it == impl.latest.end()) return false;
        if (it->second.banner) {
            Impl::BannerRecord* b = impl.FindBanner(it->second.id);
            auto view = b ? b->view.lock() : nullptr;
            if (!view || !banner(view)) return false;
        } else {
            Impl::FullScreenRecord* r = impl.FindAd(it->second.id);
            auto ad = r ? r->ad.lock() : nullptr;
            if (!ad || !fullScreen(*r, ad)) return false;
        }
        batch.swap(impl.effects);
    }
    impl.Deliver(std::move(batch));
    return true;
}

}  // namespace

bool PrimaryNetworkScript::Paid(std::string_view unitId, AdValue value) {
    return FireOnLatest(
        impl_, unitId,
        [&](Impl::FullScreenRecord&, std::shared_ptr<FullScreenAd> ad) {
            impl_.Raise([ad, value] { ad->events().paid.Raise(value); });
            return true;
        },
        [&](std::shared_ptr<BannerView> view) {
            impl_.Raise([view, value] { view->events().paid.Raise(value); });
            return true;
        });
}

bool PrimaryNetworkScript::Impression(std::string_view unitId) {
    return FireOnLatest(
        impl_, unitId,
        [&](Impl::FullScreenRecord&, std::shared_ptr<FullScreenAd> ad) {
            impl_.Raise([ad] { ad->events().impressionRecorded.Raise(); });
            return true;
        },
        [&](std::shared_ptr<BannerView> view) {
            impl_.Raise([view] { view->events().impressionRecorded.Raise(); });
            return true;
        });
}

bool PrimaryNetworkScript::Click(std::string_view unitId) {
    return FireOnLatest(
        impl_, unitId,
        [&](Impl::FullScreenRecord&, std::shared_ptr<FullScreenAd> ad) {
            impl_.Raise([ad] { ad->events().clicked.Raise(); });
            return true;
        },
        [&](std::shared_ptr<BannerView> view) {
            impl_.Raise([view] { view->events().clicked.Raise(); });
            return true;
        });
}

bool PrimaryNetworkScript::Opened(std::string_view unitId) {
    return FireOnLatest(
        impl_, unitId,
        [&](Impl::FullScreenRecord& r, std::shared_ptr<FullScreenAd> ad) {
            r.state = Impl::FullScreenRecord::State::Showing;
            impl_.Raise([ad] { ad->events().fullScreenOpened.Raise(); });
            return true;
        },
        [&](std::shared_ptr<BannerView> view) {
            impl_.Raise([view] { view->events().fullScreenOpened.Raise(); });
            return true;
        });
}

bool PrimaryNetworkScript::Closed(std::string_view unitId) {
    return FireOnLatest(
        impl_, unitId,
        [&](Impl::FullScreenRecord& r, std::shared_ptr<FullScreenAd> ad) {
            r.state = Impl::FullScreenRecord::State::Dismissed;
            impl_.Raise([ad] { ad->events().fullScreenClosed.Raise(); });
            return true;
        },
        [&](std::shared_ptr<BannerView> view) {
            impl_.Raise([view] { view->events().fullScreenClosed.Raise(); });
            return true;
        });
}

bool PrimaryNetworkScript::FailedToShow(std::string_view unitId, AdErrorCode code) {
    return FireOnLatest(
        impl_, unitId,
        [&](Impl::FullScreenRecord&, std::shared_ptr<FullScreenAd> ad) {
            impl_.Raise([ad, error = MakeError(code, "scripted failure")] {
                ad->events().fullScreenFailed.Raise(error);
            });
            return true;
        },
        [](std::shared_ptr<BannerView>) { return false; });
}

bool PrimaryNetworkScript::Reward(std::string_view unitId, ws::Reward reward) {
    return FireOnLatest(
        impl_, unitId,
        [&](Impl::FullScreenRecord& r, std::shared_ptr<FullScreenAd>) {
            if (!r.onReward) return false;
            impl_.Raise([cb = r.onReward, reward] { cb(reward); });
            return true;
        },
        [](std::shared_ptr<BannerView>) { return false; });
}

}  // namespace ws
