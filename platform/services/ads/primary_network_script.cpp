/*
 * Drives the simulated primary network by hand: answers waiting loads and raises ad events on
 * request. The methods that act work alike: under the network's mutex they find the record, change
 * it and raise effects, then swap the collected effects out and pass them to Deliver once the
 * mutex is released. AnswerLoad serves the load answers and picks the oldest waiting load of a
 * unit, while FireOnLatest serves the events and picks the unit's latest ad or view. A false
 * result means that nothing was delivered.
 */
#include "platform/services/ads/primary_network_script.h"

#include <cassert>
#include <type_traits>

#include "platform/services/ads/simulated_primary_state.h"

namespace ws {

using Impl = SimulatedPrimaryNetwork::Impl;
using namespace primary_sim;

// Holds a reference to `impl`, which must outlive this object; the call counts are read from the
// same `impl`.
PrimaryNetworkScript::PrimaryNetworkScript(SimulatedPrimaryNetwork::Impl& impl)
    : CallCounts::Reader(impl.calls), impl_(impl) {}

// Counts full-screen loads and banner loads together, since a unit id may have both. Each
// comparison adds 0 or 1, and destroyed banners are left out.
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
    // The unit's latest entry can name a banner whose record is gone. It is reported as hidden and
    // destroyed, and the position and size are then mere fillers.
    if (b == impl_.banners.end()) return BannerState{false, true, AdPosition::Bottom, {}};
    return BannerState{b->second.visible, b->second.destroyed, b->second.position, b->second.size};
}

bool PrimaryNetworkScript::CompleteInitialization() {
    std::vector<Impl::Effect> batch;
    {
        std::lock_guard lock(impl_.mutex);
        // With no completion waiting there is nothing to finish, so initialization isn't marked
        // done ahead of a later request.
        if (impl_.initWaiting.empty()) return false;
        impl_.FinishInitialization();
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
        // An ad and a banner may both be waiting under one unit id, and the lower id goes first:
        // with ad 3 and view 5 the view is dropped here and the ad gets the answer.
        if (ad && view) {
            if (ad->id < view->id)
                view = nullptr;
            else
                ad = nullptr;
        }
        if (ad) {
            if (!fullScreen(*ad)) return false;
        } else if (view) {
            // The record holds the view weakly, so the view may be gone already; the load then
            // stops being pending but nobody is told.
            auto v = view->view.lock();
            view->loadPending = false;
            if (!v || !banner(*view, v)) return false;
        } else {
            return false;
        }
        batch.swap(impl.effects);
    }
    // Called after the block above has released the mutex, so the effects are not delivered under
    // this lock.
    impl.Deliver(std::move(batch));
    return true;
}

// A scripted answer, with the response the network would give and no latency.
LoadOutcome Scripted(Impl& impl, bool fill, AdErrorCode code = AdErrorCode::NoFill) {
    LoadOutcome o;
    o.fill = fill;
    o.code = code;
    if (!fill) o.message = "scripted failure";
    o.response = impl.MakeResponse(fill, 0);
    return o;
}

}  // namespace

bool PrimaryNetworkScript::FillLoad(std::string_view unitId) {
    return AnswerLoad(
        impl_, unitId,
        [&](Impl::FullScreenRecord& r) {
            impl_.FinishFullScreenLoad(r.id, Scripted(impl_, true));
            return true;
        },
        [&](Impl::BannerRecord& b, const std::shared_ptr<BannerView>& view) {
            // The banner's record is filled in before the event is raised, so it already describes
            // the new ad when a `loaded` handler runs.
            b.hasAd = true;
            b.response = impl_.MakeResponse(true, 0);
            impl_.Raise([view] { view->events().loaded.Raise(); });
            return true;
        });
}

bool PrimaryNetworkScript::FailLoad(std::string_view unitId, AdErrorCode code) {
    return AnswerLoad(
        impl_, unitId,
        [&](Impl::FullScreenRecord& r) {
            impl_.FinishFullScreenLoad(r.id, Scripted(impl_, false, code));
            return true;
        },
        [&](Impl::BannerRecord&, const std::shared_ptr<BannerView>& view) {
            // The error is built while the capture is set up, still under the mutex, because
            // Scripted uses the network's state. Capturing `view` keeps the banner alive until the
            // effect has run.
            impl_.Raise([view, error = Scripted(impl_, false, code).Error()] {
                view->events().loadFailed.Raise(error);
            });
            return true;
        });
}

bool PrimaryNetworkScript::AnswerLoadWithNothing(std::string_view unitId) {
    return AnswerLoad(
        impl_, unitId,
        [&](Impl::FullScreenRecord& r) {
            // The completion is moved out first because the record that owns it is erased below;
            // `r` must not be used after that. Both arguments are empty, so the caller gets
            // neither an ad nor an error.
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
        // The entry's flag tells which kind of record its id belongs to. Either way the event
        // needs a living object: once the last owner has let go of the ad or view, lock() gives
        // null and the result is false.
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

namespace {

// Raises one of the events a shown ad and a banner view both have (a failed show only an ad's:
// no `onView`) on the unit's latest ad or view; an ad's record may change state with it.
template <class... Args>
bool RaiseOnLatest(Impl& impl, std::string_view unitId, AdEvent<Args...> FullScreenAdEvents::*onAd,
                   std::type_identity_t<AdEvent<Args...> BannerEvents::*> onView,
                   std::optional<Impl::FullScreenRecord::State> state,
                   const std::type_identity_t<Args>&... args) {
    // Args is deduced from `onAd` alone. type_identity_t keeps `onView` and `args` out of the
    // deduction, which is what lets FailedToShow pass nullptr for the view's event.
    return FireOnLatest(
        impl, unitId,
        [&](Impl::FullScreenRecord& r, std::shared_ptr<FullScreenAd> ad) {
            // The state changes at once, under the mutex and before the event goes out. Nothing
            // checks the old state, so Closed works without an earlier Opened.
            if (state) r.state = *state;
            // `args` are references to the caller's values, so the effect takes copies that stay
            // valid until it runs.
            impl.Raise([ad, onAd, args...] { (ad->events().*onAd).Raise(args...); });
            return true;
        },
        [&](std::shared_ptr<BannerView> view) {
            if (!onView) return false;
            impl.Raise([view, onView, args...] { (view->events().*onView).Raise(args...); });
            return true;
        });
}

using State = Impl::FullScreenRecord::State;

}  // namespace

// The empty state leaves the ad's record as it is; Impression and Click do the same, while Opened
// and Closed move it to Showing and Dismissed.
bool PrimaryNetworkScript::Paid(std::string_view unitId, AdValue value) {
    return RaiseOnLatest(impl_, unitId, &FullScreenAdEvents::paid, &BannerEvents::paid, {}, value);
}

bool PrimaryNetworkScript::Impression(std::string_view unitId) {
    return RaiseOnLatest(impl_, unitId, &FullScreenAdEvents::impressionRecorded,
                         &BannerEvents::impressionRecorded, {});
}

bool PrimaryNetworkScript::Click(std::string_view unitId) {
    return RaiseOnLatest(impl_, unitId, &FullScreenAdEvents::clicked, &BannerEvents::clicked, {});
}

bool PrimaryNetworkScript::Opened(std::string_view unitId) {
    return RaiseOnLatest(impl_, unitId, &FullScreenAdEvents::fullScreenOpened,
                         &BannerEvents::fullScreenOpened, State::Showing);
}

bool PrimaryNetworkScript::Closed(std::string_view unitId) {
    return RaiseOnLatest(impl_, unitId, &FullScreenAdEvents::fullScreenClosed,
                         &BannerEvents::fullScreenClosed, State::Dismissed);
}

// Returns false for a banner, which has no such event. The ad's state is left unchanged.
bool PrimaryNetworkScript::FailedToShow(std::string_view unitId, AdErrorCode code) {
    return RaiseOnLatest(impl_, unitId, &FullScreenAdEvents::fullScreenFailed, nullptr, {},
                         MakeError(code, "scripted failure"));
}

// The parameter is written ws::Reward because plain Reward names this method inside the class.
bool PrimaryNetworkScript::Reward(std::string_view unitId, ws::Reward reward) {
    return FireOnLatest(
        impl_, unitId,
        [&](Impl::FullScreenRecord& r, std::shared_ptr<FullScreenAd>) {
            // Without a stored reward callback there is nobody to tell. The callback is copied,
            // not moved, so a second call can raise it again.
            if (!r.onReward) return false;
            impl_.Raise([cb = r.onReward, reward] { cb(reward); });
            return true;
        },
        [](std::shared_ptr<BannerView>) { return false; });
}

}  // namespace ws
