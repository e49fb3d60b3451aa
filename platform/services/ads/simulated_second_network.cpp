/*
 * Simulates a second ad network whose answers reach weakly held listeners through the main-thread
 * queue. Load and Show check their conditions at once, using the config, the device and seeded
 * random draws, then put the results on a timeline that Advance runs as the clock moves. A unit
 * goes from initialised network to loaded ad to shown ad, and a successful Show uses up the load.
 * While an ad is on screen, its close and click come back to Impl, which finds the unit by the
 * ad's address. In scripted mode the calls just record counts and listeners, and the script
 * answers those listeners. Impl has no lock, so calls must not overlap on different threads.
 */
#include "platform/services/ads/simulated_second_network.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <deque>

#include "platform/services/ads/enum_names.h"

namespace ws {

// The networks' own names, by value.
constexpr std::array<std::string_view, 3> kInitErrors{"INTERNAL_ERROR", "INVALID_ARGUMENT",
                                                      "AD_BLOCKER_DETECTED"};
// The names are picked by enum value, so entries must stay in the enum's order.
constexpr std::array<std::string_view, 5> kLoadErrors{"INITIALIZE_FAILED", "INTERNAL_ERROR",
                                                      "INVALID_ARGUMENT", "NO_FILL", "TIMEOUT"};
constexpr std::array<std::string_view, 8> kShowErrors{
    "NOT_INITIALIZED", "NOT_READY",       "VIDEO_PLAYER_ERROR", "INVALID_ARGUMENT",
    "NO_CONNECTION",   "ALREADY_SHOWING", "INTERNAL_ERROR",     "TIMEOUT"};
constexpr std::array<std::string_view, 3> kCompletionStates{"SKIPPED", "COMPLETED", "UNKNOWN"};

std::string_view SecondNetworkErrorName(SecondNetworkInitError error) { return NameIn(kInitErrors, error); }
std::string_view SecondNetworkErrorName(SecondNetworkLoadError error) { return NameIn(kLoadErrors, error); }
std::string_view SecondNetworkErrorName(SecondNetworkShowError error) { return NameIn(kShowErrors, error); }
std::string_view ShowCompletionStateName(ShowCompletionState state) {
    return NameIn(kCompletionStates, state);
}

// Shown ads hold this object weakly as their owner: they can report a close or click while the
// network lives, without keeping it alive.
struct SimulatedSecondNetwork::Impl final : ShownAd::Owner, std::enable_shared_from_this<Impl> {
    struct Unit {
        // A flag, not a count: two finished loads still allow one show.
        bool loaded = false;
        // Taken at the time of the call, since the weak pointer may expire later and could no
        // longer tell.
        bool lastLoadHadListener = false;
        std::weak_ptr<SecondNetworkLoadListener> loadListener;
        // Replaced by every Show, even a rejected one.
        std::weak_ptr<SecondNetworkShowListener> showListener;
        std::shared_ptr<ShownAd> shown;                    // while on screen
        // Set only when an ad goes on screen. If a second Show for the unit fails while the first
        // ad is up, showListener changes but the first caller still hears the completion.
        std::weak_ptr<SecondNetworkShowListener> shownTo;  // who hears how it ends
    };

    Impl(const AdsConfig& c, MainThreadQueue& queue, std::shared_ptr<AdScreen> s, DeviceProbe d)
        // Its own sequence from the same seed, so the two networks do not draw in step.
        : config(c),
          mainThread(queue),
          screen(std::move(s)),
          device(std::move(d)),
          random(c.seed ^ 0x9E3779B97F4A7C15ull),
          lag(c.second.callbackDelay.min, c.second.callbackDelay.max) {}

    void CloseShownAd(ShownAd& shown) override;
    void ClickShownAd(ShownAd& shown) override;
    double ClockNow() const override { return now; }

    // Posts a listener call to the main thread, as late as the configured lag says; a listener
    // gone by then misses it.
    template <class Listener, class F>
    void Tell(std::weak_ptr<Listener> listener, F call) {
        // The outer closure may use `this` because it runs here or from the timeline, which Impl
        // owns. The inner one sits in a queue that may outlive Impl, so it carries just the
        // listener and the call.
        auto post = [this, listener = std::move(listener), call = std::move(call)] {
            mainThread.Post([listener, call] {
                if (auto l = listener.lock()) call(*l);
            });
        };
        if (lag.none())
            post();
        else
            timeline.At(lag.Due(now, random), std::move(post));
    }
    template <class Listener, class F>
    void TellAt(double due, std::weak_ptr<Listener> listener, F call) {
        // With `due` equal to now, the call still waits for the next Advance, so a listener is not
        // called from inside the request it made. The lag is added when this action runs, counted
        // from the clock at that moment.
        timeline.At(due,
                    [this, listener = std::move(listener), call = std::move(call)] { Tell(listener, call); });
    }

    bool Capped(AdFormat format) {
        const AdFormatConfig& f = config.second.Format(format);
        if (!f.capped()) return false;
        // Counts shows in a sliding window. The clock does not go back, so times are sorted and
        // old ones can be dropped from the front. With capSeconds 60, capImpressions 2 and shows
        // at 0 and 30, the format is capped at 59; at 60 the first show drops out, one remains and
        // it is free again.
        auto& times = shows[format];
        while (!times.empty() && times.front() <= now - f.capSeconds) times.pop_front();
        return static_cast<int>(times.size()) >= f.capImpressions;
    }

    const AdsConfig config;
    MainThreadQueue& mainThread;
    const std::shared_ptr<AdScreen> screen;
    const DeviceProbe device;
    SimRandom random;
    CallbackLag lag;
    SimTimeline timeline;
    double now = 0;

    CallCounts calls;  // what the game asked for, for the script
    // True from the moment an Initialize is accepted, so loads may be asked for during the
    // initialisation delay. They check `initialized` again when their latency ends.
    bool initRequested = false;
    bool initialized = false;
    std::string gameId;
    bool testMode = false;
    std::weak_ptr<SecondNetworkInitListener> initListener;
    // The transparent comparison lets the script look up a string_view without building a string.
    std::map<std::string, Unit, std::less<>> units;
    std::map<AdFormat, std::deque<double>> shows;
};

using Impl = SimulatedSecondNetwork::Impl;

void Impl::CloseShownAd(ShownAd& shown) {
    for (auto& [name, u] : units) {
        // Matched by address. An ad already closed is in no unit, so closing it again reports
        // nothing.
        if (u.shown.get() != &shown) continue;
        const double countdown = shown.info().countdownSeconds;
        // The allowed lead is capped at half the countdown, so short ads cannot count as watched
        // straight away. If kWatchedLead were 1, a 30 second countdown would need 29 seconds, and
        // a 1 second countdown would need 0.5.
        const bool watched = shown.elapsedSeconds() >= countdown - std::min(kWatchedLead, countdown / 2);
        const ShowCompletionState state =
            watched ? ShowCompletionState::Completed : ShowCompletionState::Skipped;
        TellAt(now, u.shownTo,
               [unit = name, state](SecondNetworkShowListener& l) { l.OnShowComplete(unit, state); });
        // This may free the ad `shown` refers to, so it must not be read afterwards. The listener
        // in shownTo was already copied into the closure above.
        u.shown.reset();
        return;
    }
}

// The ad stays on screen after a click, so the unit keeps it and its completion is still to come.
void Impl::ClickShownAd(ShownAd& shown) {
    for (auto& [name, u] : units)
        if (u.shown.get() == &shown)
            TellAt(now, u.shownTo, [unit = name](SecondNetworkShowListener& l) { l.OnShowClick(unit); });
}

SimulatedSecondNetwork::SimulatedSecondNetwork(const AdsConfig& config, MainThreadQueue& mainThread,
                                               std::shared_ptr<AdScreen> screen, DeviceProbe device)
    : impl_(std::make_shared<Impl>(config, mainThread, std::move(screen), std::move(device))),
      script_(std::make_unique<SecondNetworkScript>(*impl_)) {}

SimulatedSecondNetwork::~SimulatedSecondNetwork() = default;

void SimulatedSecondNetwork::Initialize(std::string gameId, bool testMode,
                                        std::weak_ptr<SecondNetworkInitListener> listener) {
    Impl& n = *impl_;
    // Everything the script reads or answers is recorded before the scripted return below.
    n.calls.CountInitialize();
    n.gameId = gameId;
    n.testMode = testMode;
    n.initListener = listener;
    if (n.config.scripted) return;
    using L = SecondNetworkInitListener;
    if (gameId.empty()) {
        n.TellAt(n.now, listener, [](L& l) {
            l.OnInitializationFailed(SecondNetworkInitError::InvalidArgument, "the game id is empty");
        });
        return;
    }
    // A repeated call after success is answered without another delay. One made while the first is
    // pending falls through and schedules its own answer, so each listener hears back.
    if (n.initialized) {
        n.TellAt(n.now, listener, [](L& l) { l.OnInitializationComplete(); });
        return;
    }
    n.initRequested = true;
    // The connection is probed now, not at the end of the delay; going offline in between does not
    // fail the initialisation.
    const bool online = n.device.Online();
    n.timeline.At(n.now + n.config.second.initDelay, [&n, listener, online] {
        if (!online) {
            // Cleared so that later loads fail at once with InitializeFailed until Initialize is
            // called again.
            n.initRequested = false;
            n.Tell(listener, [](L& l) {
                l.OnInitializationFailed(SecondNetworkInitError::Internal, "the network is unavailable");
            });
            return;
        }
        n.initialized = true;
        n.Tell(listener, [](L& l) { l.OnInitializationComplete(); });
    });
}

void SimulatedSecondNetwork::Load(std::string unitId, std::weak_ptr<SecondNetworkLoadListener> listener) {
    Impl& n = *impl_;
    // Creates the unit's record on first mention, which is how the script comes to know it.
    Impl::Unit& u = n.units[unitId];
    n.calls.CountLoad(unitId);
    u.loadListener = listener;
    u.lastLoadHadListener = !listener.expired();
    if (n.config.scripted) return;

    const AdFormat format = n.config.SecondNetworkFormatOf(unitId);
    const AdFormatConfig& f = n.config.second.Format(format);
    // Drawn before the checks, so a rejected load also uses up a random number. Moving this line
    // would change what a given seed produces.
    const double latency = n.random.Uniform(f.loadLatency.min, f.loadLatency.max);
    using L = SecondNetworkLoadListener;
    // Captures by reference, which is fine because it is called only within Load; the inner
    // closure, which outlives the call, copies what it needs.
    auto fail = [&](double due, SecondNetworkLoadError error, std::string message) {
        n.TellAt(due, listener,
                 [unitId, error, message](L& l) { l.OnAdFailedToLoad(unitId, error, message); });
    };
    // Mistakes by the caller are answered without latency, while the offline and no-fill failures
    // below take the full load time.
    if (unitId.empty()) return fail(n.now, SecondNetworkLoadError::InvalidArgument, "the unit id is empty");
    if (!n.initRequested)
        return fail(n.now, SecondNetworkLoadError::InitializeFailed, "the network has not been initialised");
    if (!n.device.Online())
        return fail(n.now + latency, SecondNetworkLoadError::Internal, "the network is unavailable");
    // The cap is tested here and not in Show, so an ad loaded before the cap was reached can still
    // be shown. When capped, no fill number is drawn.
    if (n.Capped(format) || !n.random.Chance(f.fillRate))
        return fail(n.now + latency, SecondNetworkLoadError::NoFill, "no fill");
    // The fill is decided, but the network may still be starting. With an initDelay of 2 and both
    // calls made at 0, a latency of 0.5 ends here uninitialised and fails, while a latency of 3
    // succeeds.
    n.timeline.At(n.now + latency, [&n, unitId, listener] {
        if (!n.initialized) {
            n.Tell(listener, [unitId](L& l) {
                l.OnAdFailedToLoad(unitId, SecondNetworkLoadError::InitializeFailed,
                                   "the network failed to initialise");
            });
            return;
        }
        // Set before the listener is told, so that a Show called from OnAdLoaded finds the ad
        // ready.
        n.units[unitId].loaded = true;
        n.Tell(listener, [unitId](L& l) { l.OnAdLoaded(unitId); });
    });
}

void SimulatedSecondNetwork::Show(std::string unitId, std::weak_ptr<SecondNetworkShowListener> listener) {
    Impl& n = *impl_;
    assert(n.mainThread.IsMainThread());
    Impl::Unit& u = n.units[unitId];
    n.calls.CountShow(unitId);
    u.showListener = listener;
    if (n.config.scripted) return;

    const AdFormat format = n.config.SecondNetworkFormatOf(unitId);
    const AdFormatConfig& f = n.config.second.Format(format);
    using L = SecondNetworkShowListener;
    // The first failing check decides the error. The random failure comes last, so shows rejected
    // for other reasons do not use up a draw.
    std::optional<std::pair<SecondNetworkShowError, std::string>> error;
    if (!n.initialized)
        error = {{SecondNetworkShowError::NotInitialized, "the network is not initialised"}};
    else if (!u.loaded)
        error = {{SecondNetworkShowError::NotReady, "nothing is loaded for this unit"}};
    else if (n.screen->busy())
        error = {{SecondNetworkShowError::AlreadyShowing, "another full-screen ad is on screen"}};
    else if (!n.device.InForeground())
        error = {{SecondNetworkShowError::Internal, "the app is not in the foreground"}};
    else if (n.random.Chance(f.showFailureRate))
        error = {{SecondNetworkShowError::VideoPlayerError, "the video could not be played"}};
    // A rejected show leaves `loaded` as it was, so the same ad can be tried again.
    if (error) {
        n.TellAt(n.now, listener, [unitId, e = *error](L& l) { l.OnShowFailure(unitId, e.first, e.second); });
        return;
    }

    u.loaded = false;
    // Feeds the frequency cap that Load consults.
    n.shows[format].push_back(n.now);
    const double start = n.now;
    auto shown = std::make_shared<ShownAd>(
        ShownAd::Info{format, unitId, "second", f.countdown, format == AdFormat::Rewarded}, start,
        n.weak_from_this());
    // Recorded before Present: a close or click is matched through this pointer, and without it
    // the completion would be lost.
    u.shown = shown;
    u.shownTo = listener;
    n.TellAt(start, listener, [unitId](L& l) { l.OnShowStart(unitId); });
    // The timeline holds the ad weakly, so pending events do not keep a closed ad alive.
    std::weak_ptr<ShownAd> weak = shown;
    // With a countdown of 10 the click falls between 0.5 and 8 seconds in. It is dropped if the ad
    // has closed by then.
    if (n.random.Chance(f.clickRate)) {
        n.timeline.At(start + n.random.Uniform(std::min(0.5, f.countdown), f.countdown * 0.8), [weak] {
            if (auto s = weak.lock(); s && !s->closed()) s->Click();
        });
    }
    // A player who does not watch to the end closes at 40% of the countdown, 4 seconds into 10.
    // The watched threshold is at least half the countdown, so this counts as skipped when the
    // clock moves in small steps.
    if (!f.watchToEnd)
        n.timeline.At(start + f.countdown * 0.4, [weak] {
            if (auto s = weak.lock()) s->Close();
        });
    n.timeline.At(start + f.countdown, [&n, weak] {
        if (auto s = weak.lock()) n.screen->CountdownOver(*s);
    });
    // Comes last, when the unit's record and the timeline events are in place.
    n.screen->Present(shown);
}

void SimulatedSecondNetwork::Advance(double now) {
    Impl& n = *impl_;
    // The clock jumps to its new value before the due actions run, so they read the target time,
    // not their own. In a step from 0 to 10, an action due at 3 sees 10, and any lag it adds
    // counts from there.
    n.now = std::max(n.now, now);
    SimTimeline::Action action;
    while (n.timeline.PopDue(n.now, action)) action();
}

bool SimulatedSecondNetwork::initialized() const { return impl_->initialized; }
bool SimulatedSecondNetwork::testMode() const { return impl_->testMode; }
const std::string& SimulatedSecondNetwork::gameId() const { return impl_->gameId; }

SecondNetworkScript& SimulatedSecondNetwork::script() {
    assert(impl_->config.scripted && "the script drives a network in scripted mode");
    return *script_;
}

// --- the script ---

namespace {
// Unlike operator[], this does not create a record for an unknown unit.
const Impl::Unit* Find(const Impl& n, std::string_view unitId) {
    auto it = n.units.find(unitId);
    return it == n.units.end() ? nullptr : &it->second;
}

template <class Listener, class F>
bool TellNow(Impl& n, const std::weak_ptr<Listener>& listener, F call) {
    // The result says whether a listener was alive at this moment. Delivery still goes through
    // Tell: it is posted to the main thread, needs an Advance if a lag is configured, and is
    // missed if the listener goes first.
    if (listener.expired()) return false;
    n.Tell(listener, std::move(call));
    return true;
}
}  // namespace

SecondNetworkScript::SecondNetworkScript(SimulatedSecondNetwork::Impl& impl)
    : CallCounts::Reader(impl.calls), impl_(impl) {}

bool SecondNetworkScript::lastLoadHadListener(std::string_view unitId) const {
    const auto* u = Find(impl_, unitId);
    return u && u->lastLoadHadListener;
}

bool SecondNetworkScript::CompleteInitialization() {
    // The state changes even when no listener is left and the result is false.
    impl_.initialized = true;
    return TellNow(impl_, impl_.initListener,
                   [](SecondNetworkInitListener& l) { l.OnInitializationComplete(); });
}

bool SecondNetworkScript::FailInitialization(SecondNetworkInitError error, std::string message) {
    return TellNow(impl_, impl_.initListener, [error, message](SecondNetworkInitListener& l) {
        l.OnInitializationFailed(error, message);
    });
}

namespace {
// Answers the listener of the unit's latest load or show.
template <class Listener, class F>
bool TellUnit(Impl& n, std::string_view unitId, std::weak_ptr<Listener> Impl::Unit::*listener, F call) {
    // The member pointer selects the load or the show listener. The result is false for a unit the
    // game has never loaded or shown, or whose listener has gone.
    const auto* u = Find(n, unitId);
    return u && TellNow(n, u->*listener, std::move(call));
}
using Load = SecondNetworkLoadListener;
using Show = SecondNetworkShowListener;
}  // namespace

bool SecondNetworkScript::Loaded(std::string_view unitId) {
    // Only the callback is sent; the unit's `loaded` flag stays untouched, as a scripted Show
    // returns before reading it. The id is copied into a string because the view may not last
    // until the call.
    return TellUnit(impl_, unitId, &Impl::Unit::loadListener,
                    [unit = std::string(unitId)](Load& l) { l.OnAdLoaded(unit); });
}

bool SecondNetworkScript::LoadFailed(std::string_view unitId, SecondNetworkLoadError error,
                                     std::string message) {
    return TellUnit(
        impl_, unitId, &Impl::Unit::loadListener,
        [unit = std::string(unitId), error, message](Load& l) { l.OnAdFailedToLoad(unit, error, message); });
}

// The show answers use showListener, not shownTo, because a scripted Show returns before shownTo
// is set. No order is enforced between them, so the test must fire start, click and completion in
// the sequence it wants.
bool SecondNetworkScript::ShowStart(std::string_view unitId) {
    return TellUnit(impl_, unitId, &Impl::Unit::showListener,
                    [unit = std::string(unitId)](Show& l) { l.OnShowStart(unit); });
}

bool SecondNetworkScript::ShowClick(std::string_view unitId) {
    return TellUnit(impl_, unitId, &Impl::Unit::showListener,
                    [unit = std::string(unitId)](Show& l) { l.OnShowClick(unit); });
}

bool SecondNetworkScript::ShowComplete(std::string_view unitId, ShowCompletionState state) {
    return TellUnit(impl_, unitId, &Impl::Unit::showListener,
                    [unit = std::string(unitId), state](Show& l) { l.OnShowComplete(unit, state); });
}

bool SecondNetworkScript::ShowFailure(std::string_view unitId, SecondNetworkShowError error,
                                      std::string message) {
    return TellUnit(
        impl_, unitId, &Impl::Unit::showListener,
        [unit = std::string(unitId), error, message](Show& l) { l.OnShowFailure(unit, error, message); });
}

}  // namespace ws
