#pragma once
// Keeps a window's frames to the display's rate. A vsynced present waits for the display by
// itself; where it does not (a software renderer, a driver that ignores the swap interval, a
// virtual X server) an idle scene would spin a core at hundreds of frames a second, so the
// pacer sleeps off what is left of the frame before presenting.
//
// It tells the two apart by watching the present: while presents are seen to wait, the pacer
// sleeps only to a little before the display's next refresh (never making a vsynced present miss
// one); once they come back at once frame after frame, it sleeps to the whole period.

#include <chrono>
#include <functional>

namespace ws {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // `now` and `sleepUntil` are the steady clock's unless a test gives its own.
    explicit FramePacer(double periodSeconds, std::function<Clock::time_point()> now = {},
                        std::function<void(Clock::time_point)> sleepUntil = {});

    // Call just before the present; sleeps when the frame is early.
    void BeforePresent();
    // Call as the present returns, or where it would have been when there was nothing new to
    // show (then the frame keeps the beat and says nothing about the display).
    void AfterPresent(bool presented = true);

    double periodSeconds() const { return std::chrono::duration<double>(period_).count(); }
    // Whether the presents were last seen waiting for the display.
    bool presentWaits() const { return presentWaits_; }

private:
    std::function<Clock::time_point()> now_;
    std::function<void(Clock::time_point)> sleepUntil_;
    Clock::duration period_;
    Clock::time_point lastPresent_{};
    Clock::time_point deadline_{};  // when this frame was due to be presented
    Clock::time_point presentStart_{};
    bool slept_ = false;        // this frame's present follows a sleep
    bool presentWaits_ = true;  // assume vsync until presents prove otherwise
    int quickPresents_ = 0;     // presents in a row that did not wait after a sleep
};

}  // namespace ws
