/*
 * Carries a full-screen ad from its showing to its close. A network presents the ad, the cover
 * listener hears of it, then the presenter. Closing runs through the ad to its owner, then back to
 * the listener.
 */
#include "platform/services/ads/ad_screen.h"

#include <algorithm>
#include <cassert>

namespace ws {

ShownAd::ShownAd(Info info, double shownAt, std::weak_ptr<Owner> owner)
    : info_(std::move(info)), shownAt_(shownAt), owner_(std::move(owner)) {}

// Once the owner is gone there is no clock, so the whole countdown counts as elapsed.
double ShownAd::elapsedSeconds() const {
    auto owner = owner_.lock();
    return owner ? std::max(0.0, owner->ClockNow() - shownAt_) : info_.countdownSeconds;
}

double ShownAd::remainingSeconds() const { return std::max(0.0, info_.countdownSeconds - elapsedSeconds()); }

void ShownAd::Close() {
    if (closed_) return;
    if (auto owner = owner_.lock()) owner->CloseShownAd(*this);
    // Set after the owner's call but before the hook, so a listener told false already finds
    // current() empty.
    closed_ = true;
    if (auto hook = std::move(onClosed_)) hook();
}

void ShownAd::Click() {
    if (closed_) return;
    if (auto owner = owner_.lock()) owner->ClickShownAd(*this);
}

std::shared_ptr<ShownAd> AdScreen::current() const {
    return current_ && !current_->closed() ? current_ : nullptr;
}

void AdScreen::Present(std::shared_ptr<ShownAd> ad) {
    assert(!busy() && "networks check the screen before they show");
    current_ = std::move(ad);
    current_->onClosed_ = [listener = std::weak_ptr(coverListener_)] {
        if (auto l = listener.lock(); l && *l) (*l)(false);
    };
    if (*coverListener_) (*coverListener_)(true);
    if (presenter_) presenter_->Present(current_);
}

void AdScreen::CountdownOver(ShownAd& ad) {
    if (ad.closed()) return;
    if (presenter_)
        presenter_->OnCountdownOver(ad);
    else
        ad.Close();
}

}  // namespace ws
