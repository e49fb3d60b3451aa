// The primary network's simulation: banner views, their loads, impressions and refreshes.

#include "platform/services/ads/simulated_primary_state.h"

namespace ws {

using Impl = SimulatedPrimaryNetwork::Impl;
using namespace primary_sim;

namespace {

// The banner view handed out: a handle on the simulation's record.
class SimBanner final : public BannerView {
public:
    // Holds the simulation weakly, and the record holds its view weakly in turn, so neither keeps
    // the other alive.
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
    // Locks the weak pointer for the length of the call, so the simulation cannot go away halfway
    // through; once it is gone, the call does nothing.
    template <class F>
    void With(F&& f) {
        if (auto impl = impl_.lock()) f(*impl);
    }
    std::weak_ptr<Impl> impl_;
    uint64_t id_;
};

}  // namespace

// --- banners ---

std::shared_ptr<BannerView> Impl::CreateBanner(std::string unitId, AdSize size, AdPosition position) {
    std::lock_guard lock(mutex);
    BannerRecord b;
    // NewObject prunes old records, so it has to run before this one is in the map. The record is
    // also made the unit's latest here.
    b.id = NewObject(unitId, true);
    b.unitId = unitId;
    b.size = size;
    b.position = position;
    b.format = size == AdSize::MediumRectangle() ? AdFormat::MediumRectangle : AdFormat::Banner;
    auto view = std::make_shared<SimBanner>(weak_from_this(), b.id);
    // Only a weak reference is kept: the game's pointer decides how long the view lives, and a
    // record whose view has expired is dropped by the next Prune.
    b.view = view;
    banners.emplace(b.id, std::move(b));
    return view;
}

// The outcome is decided now and delivered after its latency. Each start takes a new loadSeq, so
// if load 2 begins while load 1 is still due, load 1 arrives with seq 1 against a loadSeq of 2 and
// is ignored.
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
    calls.CountLoad(b->unitId);
    // In scripted mode the load is only marked as pending; no outcome is drawn and nothing is put
    // on the timeline.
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
        // Without an earlier ad there is no retry: after a failed first load the banner stays
        // empty until the game calls LoadAd again.
        if (b->hasAd) ScheduleRefresh(*b);  // a failed refresh keeps the old ad and tries again
        return;
    }
    b->hasAd = true;
    b->response = outcome.response;
    // The impression stays owed while the banner is hidden. If it is visible it is recorded just
    // below, otherwise BannerShow does it later, with the value drawn here.
    b->impressionPending = true;
    b->value = DrawValue(b->format);
    Raise([view] { view->events().loaded.Raise(); });
    if (b->visible) BannerImpression(*b);
    ScheduleRefresh(*b);
}

void Impl::BannerImpression(BannerRecord& b) {
    auto view = b.view.lock();
    if (!view) return;
    // Cleared before anything is raised, so that one filled ad counts and pays once, whichever of
    // FinishBannerLoad and BannerShow gets here first.
    b.impressionPending = false;
    CountImpression(b.format);
    Raise([view] { view->events().impressionRecorded.Raise(); });
    Raise([view, value = b.value] { view->events().paid.Raise(value); });
}

void Impl::ScheduleRefresh(BannerRecord& b) {
    const double every = config.primary.Format(b.format).refreshSeconds;
    if (every <= 0) return;
    // Cancelling first leaves a banner with a single refresh timer, even when the game loads by
    // hand between two refreshes.
    timeline.Cancel(b.refreshEvent);
    b.refreshEvent = timeline.At(Later(now, every), [this, id = b.id] {
        BannerRecord* rec = FindBanner(id);
        if (!rec) return;
        // This timer has fired, so its handle is forgotten before a new one may be set.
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
    // The impression goes through the timeline and checks the record again there. If Show is
    // called twice before the timeline runs, two events are queued, but the second finds
    // impressionPending already cleared; a Hide in between stops both.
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

// The record is only marked and stays in the map until the next NewObject prunes it. The refresh
// timer is cancelled here so that it does not start another load.
void Impl::BannerDestroy(uint64_t id) {
    std::lock_guard lock(mutex);
    BannerRecord* b = FindBanner(id);
    if (!b) return;
    timeline.Cancel(b->refreshEvent);
    b->destroyed = true;
    b->visible = false;
    b->loadPending = false;
}

// Empty until the first fill. A failed refresh does not touch the response, so the one returned
// still belongs to the ad being kept.
std::optional<ResponseInfo> Impl::BannerResponse(uint64_t id) const {
    std::lock_guard lock(mutex);
    auto it = banners.find(id);
    return it == banners.end() ? std::nullopt : it->second.response;
}

}  // namespace ws
