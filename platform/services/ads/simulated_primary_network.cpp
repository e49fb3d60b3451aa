/*
 * Turns calls on the network's interface into work on a shared Impl, and runs the clock that lets
 * that work come due. The ads handed to callers hold a weak reference to Impl and an id, so each
 * call finds the state again and does nothing once it has gone. Advance moves the clock, runs the
 * due timeline actions under the mutex and, with the mutex released, delivers the effects they
 * queued. Callbacks for the game run on the callback thread and main-thread work runs on the
 * thread that called Advance, in queue order.
 */
#include "platform/services/ads/simulated_primary_network.h"

#include <algorithm>
#include <cassert>

#include "platform/services/ads/simulated_primary_state.h"

namespace ws {

using Impl = SimulatedPrimaryNetwork::Impl;
using namespace primary_sim;

namespace {

// The full-screen ads handed out: handles on the simulation's records, which outlive neither.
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
        // The posted closure holds the weak reference and the id rather than `this`, so the ad
        // object may be destroyed before the main thread gets to it. It is mutable so that the
        // reward callback can be moved on instead of copied.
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
    // This format has no reward, so an empty callback goes in.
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

}  // namespace

// --- the clock ---

void Impl::Deliver(std::vector<Effect> batch) {
    // Gathers neighbouring callback tasks into one run and flushes it before any main-thread task,
    // which keeps the batch in order. For callbacks A and B, main work C, then callback D: A and B
    // finish on the callback thread, C runs here, then D runs there.
    std::vector<Task> run;
    for (Effect& e : batch) {
        if (e.onCallbackThread) {
            run.push_back(std::move(e.task));
            continue;
        }
        callbacks.RunAndWait(std::move(run));
        // A moved-from vector has no guaranteed contents, so it is emptied before reuse.
        run.clear();
        e.task();
    }
    callbacks.RunAndWait(std::move(run));
}

void Impl::Advance(double to) {
    // Must come before the lock below: RefreshOnline takes the same mutex, which is not recursive.
    RefreshOnline();
    // Main-thread work may schedule more for this moment (a close at the countdown's end); a
    // few rounds settle it.
    for (int round = 0; round < 16; ++round) {
        std::vector<Effect> batch;
        {
            // Held while actions run but released before Deliver. Callbacks may call back into the
            // network and lock this mutex, and Deliver waits for them, so holding it there would
            // deadlock.
            std::lock_guard lock(mutex);
            // The clock does not run backwards: Advance(8) after Advance(10) leaves it at 10.
            now = std::max(now, to);
            SimTimeline::Action action;
            while (timeline.PopDue(now, action)) action();
            // The swap leaves `effects` empty, so the next round sees just what this delivery
            // caused. An empty batch means things have settled; work still queued after the last
            // round waits for the next Advance.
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

// Defined here because destroying the unique_ptr needs the complete PrimaryNetworkScript, which
// the header only forward declares. Being declared after impl_, script_ is destroyed before it.
SimulatedPrimaryNetwork::~SimulatedPrimaryNetwork() = default;

void SimulatedPrimaryNetwork::Initialize(std::function<void(const InitializationStatus&)> completion) {
    impl_->Initialize(std::move(completion));
}

std::shared_ptr<BannerView> SimulatedPrimaryNetwork::CreateBannerView(std::string unitId, AdSize size,
                                                                      AdPosition position) {
    return impl_->CreateBanner(std::move(unitId), size, position);
}

namespace {
// Joins a typed load to Impl's type-erased one. One closure builds the Sim object for an id and
// the other casts the result back to Ad without a runtime check, so Sim must derive from Ad.
template <class Ad, class Sim>
void Load(Impl& impl, AdFormat format, std::string unitId, AdLoadCompletion<Ad> completion) {
    // Impl keeps the make closure in its record, so a strong reference here would form a cycle and
    // Impl would not be freed.
    std::weak_ptr<Impl> weak = impl.weak_from_this();
    impl.LoadFullScreen(
        format, std::move(unitId),
        [completion = std::move(completion)](std::shared_ptr<FullScreenAd> ad,
                                             std::optional<LoadAdError> error) {
            // A failed load's null ad stays null through the cast.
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
    // Values are copied out under the lock, so the result stays valid after later changes to the
    // records.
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
    // The strong reference goes into both timeline actions, so the events of a tap still arrive if
    // the game lets go of the view meanwhile. A tap at 10 with kLandingSeconds of 2 raises the
    // closing event at 12.
    auto view = b->view.lock();
    if (!view) return;
    // Even the immediate events go through the timeline, so a tap raises nothing until the next
    // Advance.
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

}  // namespace ws
