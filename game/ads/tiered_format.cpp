/*
 * Keeps the loading state of one ad format across its tiers and ties an ad's events to that state.
 * A request arms the fallback list with the owner's Load and sets the status to Loading; Served
 * then disarms it, while FallBack selects the next tier and runs the list so that Load asks again.
 * Flags and list are reached through the pointers in state_, so const methods can change them.
 * Event handlers write their log line first and defer the state change to the main thread.
 */
#include "game/ads/tiered_format.h"

#include <cassert>

#include "game/ads/ads_manager.h"
#include "game/analytics/log_helper.h"
#include "game/analytics/logging.h"
#include "game/analytics/main_thread_call.h"
#include "platform/engine/world.h"

namespace ws {

TieredFormat::TieredFormat(AdsManager& owner, LoaderList::Load load, State state, Voice voice, Texts texts)
    : owner_(owner), load_(load), state_(state), voice_(voice), texts_(texts) {}

// --- the tier chain ----------------------------------------------------------------------------

void TieredFormat::Select(bool betterTier) const {
    // The two flags are kept opposite to each other. Each pointer may be null, and a flag that is
    // absent is skipped.
    if (state_.better) *state_.better = betterTier;
    if (state_.next) *state_.next = !betterTier;
}

void TieredFormat::Arm() const {
    // A format without a fallback list has no chain to run; arming and disarming then do nothing.
    if (state_.fallback) state_.fallback->Add(owner_, load_);
}

void TieredFormat::Disarm() const {
    if (state_.fallback) state_.fallback->Remove(owner_, load_);
}

void TieredFormat::Served(AdsLoadingStatus now) const {
    Disarm();
    status() = now;
}

void TieredFormat::FallBack(AdsLoadingStatus failure) const {
    // The order matters: the status must leave Loading and the flags must point to the next tier
    // before the list runs. MayLoad refuses while the status is Loading, so a Load that asks it
    // would otherwise be turned away.
    status() = failure;
    Select(false);
    if (state_.fallback && state_.fallback->HasEntry()) state_.fallback->Invoke();
}

bool TieredFormat::MayLoad(bool ready) const {
    owner_.AssertMainThread();
    // Tested from left to right, so Online is asked only when the other conditions hold.
    return owner_.isAdmobInitialized && !ready && status() != AdsLoadingStatus::Loading && owner_.Online();
}

// Does the bookkeeping of a request only; the call to the network is left to the caller.
void TieredFormat::SendRequest(Events request) const {
    Arm();
    LogHelper::LogSender(owner_.world(), request);
    status() = AdsLoadingStatus::Loading;
}

// --- the handler stages ------------------------------------------------------------------------

TieredFormat::Stages TieredFormat::stages() const {
    // Gathers by value what the handlers need, so that they can write their lines without going
    // through this format. The manager goes in as a handle, to be resolved on the main thread.
    Stages s;
    s.world_ = &owner_.world();
    s.network_ = owner_.primary();
    s.self_ = Ref<AdsManager>(&owner_);
    s.voice_ = voice_;
    return s;
}

void TieredFormat::Stages::Write(std::string text) const {
    if (voice_ == Voice::Event)
        LogHelper::LogGAEvent(*world_, text);
    else
        Logging::Log(*world_, text);
}

void TieredFormat::Stages::WriteError(std::string text) const {
    // The action captures the world pointer itself instead of `this`, as this Stages copy may be
    // gone when it runs.
    World* w = world_;
    analytics_detail::OnMainThread(*w, [w, text = std::move(text)] { w->log().Error(text); });
}

void TieredFormat::Stages::Defer(Deferred stage) const {
    // An empty stage is normal: a click, for one, is only logged.
    if (!stage || !network_) return;
    network_->RunOnMainThread([self = self_, stage = std::move(stage)] {
        if (AdsManager* manager = self.get()) {
            assert(manager->world().mainThread().IsMainThread());
            stage(*manager);
        }
    });
}

std::function<void()> TieredFormat::Stages::Handler(std::string text, Deferred then) const {
    // Captures a copy of the whole object, because the handler outlives the local Stages that made
    // it.
    return [s = *this, text = std::move(text), then = std::move(then)] {
        s.Write(text);
        s.Defer(then);
    };
}

// The stages reach the format through `this`: they run only while the manager that holds it is
// there (Stages::Defer looks).
TieredFormat::Deferred TieredFormat::ServedOnImpression(Events served) const {
    return [this, served](AdsManager& m) {
        // When onBetter() is false an impression changes nothing. Otherwise the fallback is
        // disarmed, the status becomes Loaded and the flags are set to the better tier for the
        // next load.
        if (!onBetter()) return;
        Served(AdsLoadingStatus::Loaded);
        Select(true);
        LogHelper::LogSender(m.world(), served);
    };
}

TieredFormat::Deferred TieredFormat::FailsOver(Events failed, Deferred after) const {
    // `after` runs last, once the fallback list has been invoked, and is skipped together with the
    // rest when onBetter() is false.
    return [this, failed, after = std::move(after)](AdsManager& m) {
        if (!onBetter()) return;
        LogHelper::LogSender(m.world(), failed);
        FallBack(AdsLoadingStatus::NoInventory);  // its Load, run again, asks the next tier
        if (after) after(m);
    };
}

namespace {
// Micros are millionths of the currency unit and are printed undivided: 1.5 USD arrives as 1500000
// and gives "paid 1500000 USD."
std::string Paid(const char* subject, const AdValue& value) {
    return std::string(subject) + " paid " + std::to_string(value.valueMicros) + " " + value.currencyCode +
           ".";
}
}  // namespace

// A template because both full-screen ads and banner views pass their events through it. The paid
// line is subscribed only for formats whose texts ask for it.
template <class EventList>
void TieredFormat::SubscribeShown(EventList& events, const Shown& then) const {
    const Stages s = stages();
    const std::string subject = texts_.subject;
    if (texts_.paid)
        events.paid.Add([s, subject](const AdValue& value) { s.Write(Paid(subject.c_str(), value)); });
    events.impressionRecorded.Add(s.Handler(subject + " recorded an impression.", then.impression));
    events.clicked.Add(s.Handler(subject + " was clicked.", nullptr));
    events.fullScreenOpened.Add(s.Handler(subject + texts_.opened, then.opened));
    events.fullScreenClosed.Add(s.Handler(subject + texts_.closed, then.closed));
}

void TieredFormat::Subscribe(FullScreenAd& ad, const Shown& then) const {
    FullScreenAdEvents& events = ad.events();
    SubscribeShown(events, then);
    const Stages s = stages();
    // A format without the failedToShow text writes no line for this failure, but its stage is
    // deferred all the same.
    const std::string failed = texts_.failedToShow ? std::string(texts_.subject) +
                                                         " failed to open full screen content with error : "
                                                   : "";
    events.fullScreenFailed.Add([s, failed, stage = then.failedToShow](const AdError& error) {
        if (!failed.empty()) s.Write(failed + error.ToString());
        s.Defer(stage);
    });
}

void TieredFormat::Subscribe(const std::shared_ptr<BannerView>& view, const Banner& then) const {
    const Stages s = stages();
    // Weak, because the handler is stored in the view's own events: a shared pointer there would
    // make a cycle and keep the view alive.
    const std::weak_ptr<BannerView> weak = view;
    view->events().loaded.Add([s, weak, stage = then.loaded] {
        std::optional<ResponseInfo> response;
        // If the view is already gone, the line is still written, with nothing after the colon,
        // and the stage still runs.
        if (auto v = weak.lock()) response = v->GetResponseInfo();
        s.Write("Banner view loaded an ad with response : " +
                (response ? response->ToString() : std::string()));
        s.Defer(stage);
    });
    view->events().loadFailed.Add(
        [s, toError = then.failureToErrorLog, stage = then.loadFailed](const LoadAdError& e) {
            const std::string line = "Banner view failed to load an ad with error : " + e.ToString();
            if (toError)
                s.WriteError(line);
            else
                s.Write(line);
            s.Defer(stage);
        });
    // Paid, impression, click and full-screen events are subscribed only when the caller supplies
    // stages for them.
    if (then.shown) SubscribeShown(view->events(), *then.shown);
}

}  // namespace ws
