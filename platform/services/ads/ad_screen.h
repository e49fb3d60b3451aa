#pragma once
// The screen that full-screen test ads take over. A simulated network puts a shown ad here; a
// presenter makes it visible (the window draws it with a countdown and a close button) and takes
// it down when the player closes it. Without a presenter, as in headless runs, an ad closes by
// itself when its countdown is over. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/services/ads/ad_types.h"

namespace ws {

// One full-screen ad while it is on screen.
class ShownAd {
public:
    struct Info {
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        std::string network;  // "primary" or "second", for the drawing
        double countdownSeconds = 5;
        bool rewarded = false;
    };

    // What the network behind the ad does when the player acts.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void CloseShownAd(ShownAd& ad) = 0;
        virtual void ClickShownAd(ShownAd& ad) = 0;
        virtual double ClockNow() const = 0;  // the network's clock: real seconds
    };

    ShownAd(Info info, double shownAt, std::weak_ptr<Owner> owner);

    const Info& info() const { return info_; }
    double elapsedSeconds() const;
    double remainingSeconds() const;  // of the countdown; 0 once it is over
    bool countdownOver() const { return remainingSeconds() <= 0; }
    bool closed() const { return closed_; }

    // The player pressed close (or the presenter closes it at the end). Closing twice is harmless.
    void Close();
    // The player tapped the ad itself.
    void Click();

private:
    friend class AdScreen;
    Info info_;
    double shownAt_;
    std::weak_ptr<Owner> owner_;
    std::function<void()> onClosed_;  // the screen's: it is free again
    bool closed_ = false;
};

class FullScreenAdPresenter {
public:
    virtual ~FullScreenAdPresenter() = default;
    // The ad is on screen from now until it is closed; keep the pointer to draw it and close it.
    virtual void Present(const std::shared_ptr<ShownAd>& ad) = 0;
    // The countdown has run out. Closing is the usual answer; a test may keep the ad up.
    virtual void OnCountdownOver(ShownAd& ad) { ad.Close(); }
};

class AdScreen {
public:
    // Not owned; null brings back the headless behaviour. Remove it before it dies.
    void SetPresenter(FullScreenAdPresenter* presenter) { presenter_ = presenter; }
    FullScreenAdPresenter* presenter() const { return presenter_; }
    // Told when an ad takes the screen over (true) and when it gives it back (false).
    void SetCoverListener(std::function<void(bool covered)> listener) {
        *coverListener_ = std::move(listener);
    }

    // The ad on screen, if one is up.
    std::shared_ptr<ShownAd> current() const;
    // No ad may take the screen now: one is up, or the app holds it.
    bool busy() const { return current() != nullptr || held_; }

    // The app shows a page of its own that nothing may cover or interrupt (the consent form):
    // while it holds the screen no full-screen ad is shown (a show fails as with another ad up)
    // and no banner is drawn.
    void Hold(bool on) { held_ = on; }
    bool held() const { return held_; }

    // For networks.
    void Present(std::shared_ptr<ShownAd> ad);
    void CountdownOver(ShownAd& ad);

private:
    FullScreenAdPresenter* presenter_ = nullptr;
    // Shared so that an ad closed after the screen has gone finds nobody to tell.
    std::shared_ptr<std::function<void(bool)>> coverListener_ = std::make_shared<std::function<void(bool)>>();
    std::shared_ptr<ShownAd> current_;
    bool held_ = false;
};

}  // namespace ws
