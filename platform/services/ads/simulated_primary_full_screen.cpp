// The primary network's simulation: initialisation, loads, and the full-screen ads' shows.

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/services/ads/simulated_primary_state.h"

namespace ws {

using Impl = SimulatedPrimaryNetwork::Impl;
using namespace primary_sim;

// --- initialisation ---

InitializationStatus Impl::InitStatus() const {
    // All adapters share one state, taken from online at the moment of the call, and the
    // configured delay is given as their latency: an initDelay of 0.25 seconds becomes 250 ms.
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

// There are three ways to an answer. Scripted calls wait in initWaiting; calls after
// initialisation are answered through the timeline at the current time; earlier calls wait
// together, and only the first of them starts the delay.
void Impl::Initialize(std::function<void(const InitializationStatus&)> completion) {
    RefreshOnline();
    std::lock_guard lock(mutex);
    calls.CountInitialize();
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
    timeline.At(now + config.primary.initDelay, [this] { FinishInitialization(); });
}

// Being offline does not make initialisation fail: it still completes, with the adapters reported
// as NotReady. Each waiting caller gets the same status, and empty completions are skipped.
void Impl::FinishInitialization() {
    initialized = true;
    const InitializationStatus status = InitStatus();
    for (auto& waiting : initWaiting)
        Raise([completion = std::move(waiting), status] {
            if (completion) completion(status);
        });
    initWaiting.clear();
}

// --- loads ---

ResponseInfo Impl::MakeResponse(bool fill, double latency) {
    // With three adapters and 0.6 seconds, a fill by index 1 lists two adapters at 300 ms each,
    // the first with NoFill. With no fill, filled is 3 and all three are listed at 200 ms, each
    // with NoFill. The default adapter keeps the list from being empty, so tried is at least 1 and
    // the division holds.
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

// Counts a format's impressions in a sliding window, across all its units, and expects the oldest
// at the front. With a cap of 2 in 60 seconds and now at 100, impressions at 40, 50 and 90 lose
// the first, since 40 <= 40, and the remaining two reach the cap.
bool Impl::Capped(AdFormat format) {
    const AdFormatConfig& f = config.primary.Format(format);
    if (!f.capped()) return false;
    auto& shown = impressions[format];
    while (!shown.empty() && shown.front() <= now - f.capSeconds) shown.pop_front();
    return static_cast<int>(shown.size()) >= f.capImpressions;
}

// The first check that applies decides the outcome, so the cap and fill rate matter only to a
// valid request made online. As this runs when the load starts, going offline or reaching the cap
// during the latency does not change the answer. An empty unit id and a missing network give no
// response info, because no adapter was tried.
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
        // A record still loading must stay: its ad pointer is empty and so counts as expired, but
        // its completion is still owed. A showing ad stays too, and a dismissed one stays until
        // its close event has released keepAlive.
        const bool finished =
            r.state == FullScreenRecord::State::Dismissed || r.state == FullScreenRecord::State::Loaded;
        if (finished && !r.keepAlive && r.ad.expired())
            it = ads.erase(it);
        else
            ++it;
    }
    for (auto it = banners.begin(); it != banners.end();) {
        // A view the game dropped without calling Destroy is cleaned up in the same way as a
        // destroyed one.
        if (it->second.destroyed || it->second.view.expired()) {
            timeline.Cancel(it->second.refreshEvent);
            it = banners.erase(it);
        } else {
            ++it;
        }
    }
}

// Ads and banners draw their ids from one counter. A unit's entry in latest is overwritten, so it
// names the newest object even while older ones of that unit are still alive. Callers add their
// record after this returns, out of reach of the pruning.
uint64_t Impl::NewObject(const std::string& unitId, bool banner) {
    Prune();
    const uint64_t id = nextId++;
    latest[unitId] = {banner, id};
    return id;
}

// The make function builds the ad object for the given id. It is stored with the record and called
// only if the load fills, so a failed load creates no ad.
void Impl::LoadFullScreen(AdFormat format, std::string unitId, ErasedCompletion completion,
                          std::function<std::shared_ptr<FullScreenAd>(uint64_t)> make) {
    RefreshOnline();
    std::lock_guard lock(mutex);
    FullScreenRecord r;
    r.id = NewObject(unitId, false);
    r.format = format;
    r.unitId = unitId;
    r.completion = std::move(completion);
    r.make = std::move(make);
    calls.CountLoad(unitId);
    // Copied out because r is moved from on the next line.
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
    // Taken out of the record first, since the failure path erases the record while the completion
    // still has to run.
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
    // The record keeps a weak reference, while the raised callback holds a strong one until the
    // completion has run. If the game does not keep the ad, the next Prune removes the record.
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

// For an ad on screen only the flag is set; the close event queued by CloseShownAd erases the
// record afterwards. Erasing it here would lose the closed event and any reward still due.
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

// A drawn eCPM of 2.50 gives 2500 micros, which is 0.0025 of the currency for the one impression.
AdValue Impl::DrawValue(AdFormat format) {
    const AdFormatConfig& f = config.primary.Format(format);
    // eCPM is per thousand impressions; one impression in millionths: ecpm / 1000 * 1e6.
    const double micros = random.Uniform(f.ecpm.min, f.ecpm.max) * 1000;
    return AdValue{static_cast<int64_t>(std::llround(micros)), config.currency, config.precision};
}

// Checks the ad, then puts the whole show on the timeline in advance: opened, impression and
// payment, a possible click, the reward and the end of the countdown. Closing early does not
// cancel these events; those that must not follow a close check the state when they run.
void Impl::Show(uint64_t id, RewardCallback onReward) {
    assert(OnMainThread());
    // The device and the screen are asked before the mutex is taken.
    const bool foreground = device.InForeground();
    const bool screenBusy = screen->busy();
    std::shared_ptr<ShownAd> shown;
    {
        std::lock_guard lock(mutex);
        FullScreenRecord* r = FindAd(id);
        if (!r || r->destroyed) return;
        calls.CountShow(r->unitId);
        using State = FullScreenRecord::State;
        // A scripted show keeps the reward callback and changes the state, but never reaches the
        // screen or the timeline.
        if (config.scripted) {
            r->onReward = std::move(onReward);
            if (r->state == State::Loaded) r->state = State::Showing;
            return;
        }
        const AdFormatConfig& f = config.primary.Format(r->format);
        std::optional<AdError> error;
        // The ad's own state is checked before its surroundings, so showing an ad twice reports
        // AdReused even while it is the one keeping the screen busy. The random failure comes last
        // and is drawn only for a show that would otherwise succeed.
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
            // A failed show leaves the record's state alone, so a loaded ad refused because the
            // screen was busy can be shown later. The ad is held weakly and misses the event if
            // the game has dropped it by then.
            timeline.At(now, [this, ad = r->ad, error = *error] {
                if (auto a = ad.lock()) Raise([a, error] { a->events().fullScreenFailed.Raise(error); });
            });
            return;
        }

        const double start = now;
        const double countdown = f.countdown;
        const bool rewarded = IsRewardedKind(r->format);
        r->state = State::Showing;
        // Keeps the ad alive through its show even if the game lets go of it, so that its events
        // still have somewhere to go. The close event releases it.
        r->keepAlive = r->ad.lock();
        r->onReward = std::move(onReward);
        // The reward is earned kRewardLead before the end, but the lead is limited to half the
        // countdown: for a countdown of 4 and a lead above 2, it is earned at start + 2.
        r->rewardAt = start + std::max(0.0, countdown - std::min(kRewardLead, countdown / 2));
        // For Either, the timing is drawn once per show and stored, so the reward event and the
        // close event agree on which of them pays.
        r->rewardAfterDismiss = f.rewardTiming == RewardTiming::AfterDismiss ||
                                (f.rewardTiming == RewardTiming::Either && random.Chance(0.5));
        // Past its lifetime an app-open ad is still shown, but nobody pays for it.
        const bool stale = r->format == AdFormat::AppOpen && start - r->loadedAt >= kAppOpenLifetime;
        const AdValue value = DrawValue(r->format);
        shown = std::make_shared<ShownAd>(ShownAd::Info{r->format, r->unitId, "primary", countdown, rewarded},
                                          start, weak_from_this());
        // CloseShownAd and ClickShownAd find the record by comparing this pointer.
        r->shown = shown;

        // Looks the record up afresh when an event runs, and gives null once the ad is closed or
        // gone. An ad closed before its impression is due therefore records no impression and
        // earns no payment.
        auto showing = [this, id]() -> FullScreenRecord* {
            FullScreenRecord* rec = FindAd(id);
            return rec && rec->state == State::Showing ? rec : nullptr;
        };
        std::shared_ptr<FullScreenAd> ad = r->keepAlive;
        timeline.At(start, [this, ad] { Raise([ad] { ad->events().fullScreenOpened.Raise(); }); });
        // The delay is limited to the countdown, so a very short ad has its impression due no
        // later than its end.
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
        // The reward given during the show. With rewardAfterDismiss set it is left to the close
        // event instead, and rewardGiven keeps it to one per show.
        if (rewarded && !r->rewardAfterDismiss) {
            timeline.At(r->rewardAt, [this, showing, reward = f.reward] {
                FullScreenRecord* rec = showing();
                if (!rec || rec->rewardGiven) return;
                rec->rewardGiven = true;
                if (rec->onReward) Raise([cb = rec->onReward, reward] { cb(reward); });
            });
        }
        // The timeline events hold the shown ad weakly, so a leftover event does not keep it alive
        // after the close and finds nothing to act on.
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
            // The screen pointer is copied into the task, so the task does not depend on the
            // simulation still being there when the main thread runs it.
            OnMain([screen = screen, weakShown] {
                if (auto s = weakShown.lock()) screen->CountdownOver(*s);
            });
        });
    }
    // Called after the mutex is released, because closing or clicking a shown ad comes back
    // through CloseShownAd and ClickShownAd, which take it.
    screen->Present(shown);
}

// The state changes to Dismissed at once, which stops the pending impression, click and reward
// events and makes a second close do nothing. The game's callbacks follow through the timeline.
void Impl::CloseShownAd(ShownAd& shown) {
    std::lock_guard lock(mutex);
    for (auto& [id, r] : ads) {
        if (r.shown.get() != &shown) continue;
        if (r.state != FullScreenRecord::State::Showing) return;
        r.state = FullScreenRecord::State::Dismissed;
        // Judged at the moment of closing and carried into the event, so time passing before the
        // event runs cannot earn a reward. If rewardAt is start + 28, closing at start + 27 earns
        // nothing.
        const bool earned = IsRewardedKind(r.format) && now >= r.rewardAt;
        const Reward reward = config.primary.Format(r.format).reward;
        timeline.At(now, [this, id = id, earned, reward] {
            FullScreenRecord* rec = FindAd(id);
            if (!rec) return;
            // Moved out so that the record no longer holds the ad and can be pruned once the game
            // drops it. The closed event is raised before the reward, which gives AfterDismiss its
            // order.
            std::shared_ptr<FullScreenAd> ad = std::move(rec->keepAlive);
            if (ad) Raise([ad] { ad->events().fullScreenClosed.Raise(); });
            if (earned && rec->rewardAfterDismiss && !rec->rewardGiven && rec->onReward) {
                rec->rewardGiven = true;
                Raise([cb = rec->onReward, reward] { cb(reward); });
            }
            rec->shown.reset();
            // Finishes a DestroyAd that came during the show. The erase comes last because rec
            // points into the map.
            if (rec->destroyed) ads.erase(id);
        });
        return;
    }
}

void Impl::ClickShownAd(ShownAd& shown) {
    std::lock_guard lock(mutex);
    for (auto& [id, r] : ads) {
        if (r.shown.get() != &shown || r.state != FullScreenRecord::State::Showing) continue;
        // The event holds the ad itself, so a click made just before closing is still delivered
        // after the close has released keepAlive. A click on an ad that is no longer showing
        // matches no record and is dropped.
        timeline.At(now, [this, ad = r.keepAlive] {
            if (ad) Raise([ad] { ad->events().clicked.Raise(); });
        });
        return;
    }
}

}  // namespace ws
