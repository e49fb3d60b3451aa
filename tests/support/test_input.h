#pragma once
// A scripted pointer for tests. It feeds the world's input source as a backend would and runs
// frames so that the events arrive; nothing calls a handler directly. Points are world points,
// turned into screen pixels through the main camera (or the default view) at the time of the call.
//
//   test::TestInput in(tw);
//   in.PressAt({-3, 0});
//   in.DragTo({2, 1}, 10);
//   in.Release();

#include <optional>

#include "platform/engine/input/input_source.h"
#include "platform/engine/input/input_state.h"
#include "tests/support/test_world.h"

namespace ws::test {

class TestInput {
public:
    // Installs the input state, trigger contacts and press routing into the world.
    explicit TestInput(TestWorld& world);

    // The mouse's first button. Each call pushes its events and runs frames.
    void PressAt(Vec2 worldPoint);                // down, one frame
    void DragTo(Vec2 worldPoint, int steps = 5);  // `steps` frames, moving in equal steps
    void Hold(int frames);                        // frames with the pointer held still
    void Release();                               // up where the pointer is, one frame
    void Tap(Vec2 worldPoint);                    // PressAt, then Release
    void LoseFocus();                             // every pointer taken away, one frame
    void BackKey();                               // back key down and up, one frame

    // A finger (0..19): only pushes the event (Began, Moved, Ended or Canceled), so that several
    // fingers can change in one frame; Frames() delivers them. Without a point the finger stays
    // where it was.
    void Touch(int finger, PointerPhase phase, std::optional<Vec2> worldPoint = {});
    void Frames(int count = 1);

    Vec2 ScreenOf(Vec2 worldPoint) const;
    Vec2 mouse() const { return mouse_; }  // the mouse's world point
    InputSource& source();
    const InputState& state() const;

private:
    TestWorld& tw_;
    Vec2 mouse_;
    Vec2 fingers_[20];
};

}  // namespace ws::test
