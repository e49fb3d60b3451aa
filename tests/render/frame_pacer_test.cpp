// Frame pacing on a scripted clock: frames keep to the display's period whether or not the
// present waits for the display, and a vsynced present is never made to miss a refresh.

#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/frame_pacer.h"

namespace ws {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

struct ScriptedDisplay {
    Clock::time_point now{milliseconds(1000)};
    bool vsync = false;
    Clock::duration period = microseconds(16667);

    // One frame: `work` of drawing, then the pacer and the present; returns when it was shown.
    Clock::time_point Frame(FramePacer& pacer, Clock::duration work) {
        now += work;
        pacer.BeforePresent();
        if (vsync) {
            // The present returns at the next refresh.
            const auto since = now.time_since_epoch() % period;
            now += period - since;
        } else {
            now += microseconds(100);
        }
        pacer.AfterPresent();
        return now;
    }
};

std::vector<double> Intervals(ScriptedDisplay& display, FramePacer& pacer, int frames, Clock::duration work) {
    std::vector<double> out;
    Clock::time_point last = display.Frame(pacer, work);
    for (int i = 0; i < frames; ++i) {
        const Clock::time_point shown = display.Frame(pacer, work);
        out.push_back(std::chrono::duration<double, std::milli>(shown - last).count());
        last = shown;
    }
    return out;
}

TEST(FramePacer, KeepsFramesToThePeriodWhenThePresentDoesNotWait) {
    ScriptedDisplay display;
    FramePacer pacer(1.0 / 60, [&] { return display.now; }, [&](Clock::time_point t) { display.now = t; });
    const std::vector<double> early = Intervals(display, pacer, 60, milliseconds(2));
    EXPECT_FALSE(pacer.presentWaits());
    // Once it has seen the presents come back at once, every frame takes the whole period.
    const std::vector<double> settled = Intervals(display, pacer, 120, milliseconds(2));
    for (double ms : settled) EXPECT_NEAR(ms, 16.667, 0.2);
    for (double ms : early) EXPECT_GT(ms, 14.0);  // never spinning, even while it finds out
}

TEST(FramePacer, NeverMakesAVsyncedPresentMissARefresh) {
    ScriptedDisplay display;
    display.vsync = true;
    FramePacer pacer(1.0 / 60, [&] { return display.now; }, [&](Clock::time_point t) { display.now = t; });
    for (Clock::duration work : {milliseconds(1), milliseconds(8), milliseconds(14)}) {
        for (double ms : Intervals(display, pacer, 120, work)) EXPECT_NEAR(ms, 16.667, 0.01);
        EXPECT_TRUE(pacer.presentWaits());
    }
}

TEST(FramePacer, LongFramesAreNotMadeUpFor) {
    ScriptedDisplay display;
    FramePacer pacer(1.0 / 60, [&] { return display.now; }, [&](Clock::time_point t) { display.now = t; });
    Intervals(display, pacer, 60, milliseconds(2));
    display.Frame(pacer, milliseconds(100));  // a hitch
    // The frames after it keep the beat instead of rushing to catch up.
    for (double ms : Intervals(display, pacer, 10, milliseconds(2))) EXPECT_GT(ms, 16.0);
}

}  // namespace
}  // namespace ws
