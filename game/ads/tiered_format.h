#pragma once
// The one pattern every format of the ad manager follows, written once and instanced per format:
//
// - The tier chain. Two class-wide tier flags pick the unit (medium or low eCPM; the primary
//   network or the second one). A load of the better tier puts the format's own Load into its
//   fallback list; when that tier serves, one entry goes again; when it fails, the status takes
//   the failure value, the flags point at the next tier and the list runs, so that the Load, seeing
//   the flipped flags, asks the next tier.
// - The handler stages. The primary network calls back on a thread of its own. Each handler's
//   first stage, there, writes only the format's debug line or free-text event (both safe from any
//   thread); everything else is handed to the network's main-thread facility and runs at the start
//   of the next frame, keeping a loaded ad and subscribing its handlers too, so no field is ever
//   written off the main thread.
//
// A failed primary load (an error, or neither ad nor error) sets its format back to NotLoaded:
// left at Loading, the format would never load again in the run. Nothing retries by itself.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/ads/ads_loading_status.h"
#include "game/ads/loader_list.h"
#include "game/analytics/events.h"
#include "platform/engine/handle.h"
#include "platform/services/ads/primary_ad_network.h"

namespace ws {

class World;

class TieredFormat {
public:
    using Deferred = std::function<void(AdsManager&)>;
    // How the format's first stages write: free-text events, or gated debug lines.
    enum class Voice { Event, Line };

    // The format's class-wide state.
    struct State {
        AdsLoadingStatus* status = nullptr;
        bool* better = nullptr;          // medium, or the primary network; none: a format of one tier
        bool* next = nullptr;            // low, or the second network
        LoaderList* fallback = nullptr;  // none: nothing to fall back to
    };
    // What the first stages say, after the subject: "Interstitial ad recorded an impression.".
    struct Texts {
        const char* subject = "Banner view";
        const char* kind = nullptr;  // "Interstitial": "Unexpected error: Interstitial load event ..."
        const char* opened = " full screen content opened.";
        const char* closed = " full screen content closed.";
        bool paid = true;          // the paid event's first stage says what it paid
        bool failedToShow = true;  // a failed show's first stage gives the error
    };

    TieredFormat(AdsManager& owner, LoaderList::Load load, State state, Voice voice, Texts texts);

    // --- the tier chain, main thread ---
    bool onBetter() const { return !state_.better || *state_.better; }
    bool onNext() const { return state_.next && *state_.next; }
    bool onTier(bool betterTier) const { return betterTier ? onBetter() : onNext(); }
    AdsLoadingStatus& status() const { return *state_.status; }
    void Select(bool betterTier) const;       // that tier's flag on, the other's off
    void Arm() const;                         // a load of the better tier starts
    void Disarm() const;                      // the better tier served: one entry of the list goes
    void Served(AdsLoadingStatus now) const;  // Disarm, and the status `now`
    // The better tier failed: the status takes `failure`, the flags the next tier, the list runs.
    void FallBack(AdsLoadingStatus failure) const;

    // --- the handler stages ---
    // What a handler holds: a handle on the manager, never the manager or its formats, which may
    // be gone when it runs; a deferred stage reaches them only once the handle says they are there.
    class Stages {
    public:
        void Write(std::string text) const;       // the format's voice, from any thread
        void WriteError(std::string text) const;  // the engine's error log, ungated
        // Runs `stage` on the main thread at the next frame, if the manager is still there.
        void Defer(Deferred stage) const;

    private:
        friend class TieredFormat;
        // A handler: `text` first, then `then` (when there is one).
        std::function<void()> Handler(std::string text, Deferred then) const;

        World* world_ = nullptr;
        PrimaryAdNetwork* network_ = nullptr;
        Ref<AdsManager> self_;
        Voice voice_ = Voice::Line;
    };
    Stages stages() const;

    // The deferred stages of the events a shown ad or banner view raises; empty: no change.
    struct Shown {
        Deferred impression, opened, closed, failedToShow;
    };
    void Subscribe(FullScreenAd& ad, const Shown& then) const;
    // The deferred stages every two-tier full-screen format shares. The better tier's impression:
    // its status Loaded, one entry of the list out, the better tier selected, `served` sent. A
    // failed show of the better tier: `failed` sent, then FallBack(NoInventory), then `after`.
    // Each does nothing once the format has gone to its next tier.
    Deferred ServedOnImpression(Events served) const;
    Deferred FailsOver(Events failed, Deferred after = nullptr) const;
    // A banner view's load answers; the rectangle hears the shown events too (`shown`).
    struct Banner {
        Deferred loaded, loadFailed;
        bool failureToErrorLog = false;  // the failure's line goes to the error log, ungated
        std::optional<Shown> shown;
    };
    void Subscribe(const std::shared_ptr<BannerView>& view, const Banner& then) const;

    // A full-screen format's request of the primary network: the unit, the request event, where
    // the loaded ad is kept and what subscribes its handlers.
    template <class Ad>
    using PrimaryLoad = void (PrimaryAdNetwork::*)(std::string, const AdRequest&, AdLoadCompletion<Ad>);
    template <class Ad>
    struct Request {
        PrimaryLoad<Ad> load;
        const std::string& unit;
        Events event;
        std::shared_ptr<Ad> AdsManager::*held;
        void (AdsManager::*subscribe)(const std::shared_ptr<Ad>&);
    };
    // A full-screen format's Load. Nothing unless the primary network is up, no ad of the format
    // is ready, none is loading and the device is online. The better tier then asks the primary
    // network: the list armed (when there is one), the request event sent, the status Loading;
    // the answer's first stage says how it went, and its deferred stage keeps and subscribes the
    // ad, or sets the status back to NotLoaded. The next tier runs `next` instead.
    template <class Ad>
    void Load(bool ready, const Request<Ad>& request, const std::function<void()>& next = {}) const;

private:
    template <class EventList>
    void SubscribeShown(EventList& events, const Shown& then) const;
    bool MayLoad(bool ready) const;
    void SendRequest(Events request) const;

    AdsManager& owner_;
    LoaderList::Load load_;
    State state_;
    Voice voice_;
    Texts texts_;
};

template <class Ad>
void TieredFormat::Load(bool ready, const Request<Ad>& request, const std::function<void()>& next) const {
    if (!MayLoad(ready)) return;
    if (!onBetter()) {
        if (onNext() && next) next();
        return;
    }
    const Stages s = stages();
    if (!s.network_) return;
    SendRequest(request.event);
    (s.network_->*request.load)(
        request.unit, {},
        [s, texts = texts_, status = state_.status, held = request.held, subscribe = request.subscribe](
            std::shared_ptr<Ad> ad, std::optional<LoadAdError> error) {
            if (error || !ad) {
                s.Write(error ? std::string(texts.subject) +
                                    " failed to load an ad with error : " + error->ToString()
                              : std::string("Unexpected error: ") + texts.kind +
                                    " load event fired with null ad and null error.");
                s.Defer([status](AdsManager&) { *status = AdsLoadingStatus::NotLoaded; });
                return;
            }
            s.Write(std::string(texts.subject) +
                    " loaded with response : " + ad->GetResponseInfo().ToString());
            s.Defer([ad, held, subscribe](AdsManager& m) {
                m.*held = ad;
                (m.*subscribe)(ad);
            });
        });
}

}  // namespace ws
