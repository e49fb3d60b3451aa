#include "platform/sdl/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace ws {

namespace {
constexpr int kQuickPresentsToDecide = 30;  // half a second at 60 Hz
}

FramePacer::FramePacer(double periodSeconds, std::function<Clock::time_point()> now,
                       std::function<void(Clock::time_point)> sleepUntil)
    : now_(now ? std::move(now) : [] { return Clock::now(); }),
      sleepUntil_(sleepUntil ? std::move(sleepUntil) : [](Clock::time_point t) { std::this_thread::sleep_until(t); }),
      period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(periodSeconds > 0 ? periodSeconds : 1.0 / 60))) {}

void FramePacer::BeforePresent() {
    const Clock::time_point now = now_();
    slept_ = false;
    if (lastPresent_ != Clock::time_point{}) {
        Clock::time_point target;
        if (presentWaits_) {
            // The present ends at a refresh: wake a little before the next one and let it wait.
            target = lastPresent_ + period_ - std::min<Clock::duration>(std::chrono::milliseconds(2), period_ / 8);
        } else {
            // Nothing waits but us: keep to a steady beat, and drop the backlog after a long frame.
            target = deadline_ + period_;
            if (now > target + period_) target = now;
        }
        deadline_ = target;
        if (now < target) {
            sleepUntil_(target);
            slept_ = true;
        }
    } else {
        deadline_ = now;
    }
    presentStart_ = now_();
}

void FramePacer::AfterPresent(bool presented) {
    const Clock::time_point end = now_();
    const Clock::duration waited = end - presentStart_;
    if (presented && presentWaits_) {
        if (slept_ && waited < period_ / 16) {
            if (++quickPresents_ >= kQuickPresentsToDecide) {
                presentWaits_ = false;
                deadline_ = end;
            }
        } else if (slept_) {
            quickPresents_ = 0;
        }
    } else if (presented && waited > period_ / 4) {
        presentWaits_ = true;  // the display has started to hold presents back
        quickPresents_ = 0;
    }
    lastPresent_ = end;
}

}  // namespace ws
