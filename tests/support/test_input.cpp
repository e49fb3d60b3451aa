/*
 * Plays mouse, finger and back-key input into a test world. Each event is pushed to the world's
 * input source and takes effect when frames run: the mouse and key methods run theirs at once,
 * while Touch leaves that to a later Frames call. Positions are remembered as world points and
 * projected anew for each event, so a camera that moved in between changes the pixels sent.
 */
#include "tests/support/test_input.h"

#include <cassert>

#include "platform/engine/camera.h"
#include "platform/engine/input/press_router.h"
#include "platform/engine/physics2d/contact_system.h"

namespace ws::test {

TestInput::TestInput(TestWorld& world) : tw_(world) {
    InputState::Install(world.world());
    ContactSystem::Install(world.world());
    PressRouter::Install(world.world());
}

// Install is called again for its return value, so it has to hand back the state the constructor
// put in.
InputSource& TestInput::source() { return InputState::Install(tw_.world()).source(); }
const InputState& TestInput::state() const { return InputState::Of(tw_.world()); }

Vec2 TestInput::ScreenOf(Vec2 worldPoint) const {
    return Camera::MainView(tw_.world()).WorldToScreen(Vec3(worldPoint)).xy();
}

void TestInput::Frames(int count) { tw_.Frames(count); }

void TestInput::PressAt(Vec2 worldPoint) {
    mouse_ = worldPoint;
    source().Push(RawInput::Mouse(RawInput::Kind::Down, ScreenOf(worldPoint)));
    Frames(1);
}

// Each point is worked out from the start, so rounding does not add up over the steps. From (-3,
// 0) to (2, 1) in 10 steps the first move goes to (-2.5, 0.1).
void TestInput::DragTo(Vec2 worldPoint, int steps) {
    const Vec2 from = mouse_;
    for (int i = 1; i <= steps; ++i) {
        mouse_ = from + (worldPoint - from) * (static_cast<float>(i) / static_cast<float>(steps));
        source().Push(RawInput::Mouse(RawInput::Kind::Move, ScreenOf(mouse_)));
        Frames(1);
    }
}

void TestInput::Hold(int frames) { Frames(frames); }

void TestInput::Release() {
    source().Push(RawInput::Mouse(RawInput::Kind::Up, ScreenOf(mouse_)));
    Frames(1);
}

void TestInput::Tap(Vec2 worldPoint) {
    PressAt(worldPoint);
    Release();
}

void TestInput::LoseFocus() {
    source().Push(RawInput::Of(RawInput::Kind::CancelAll));
    Frames(1);
}

void TestInput::BackKey() {
    source().Push(RawInput::Of(RawInput::Kind::BackDown));
    source().Push(RawInput::Of(RawInput::Kind::BackUp));
    Frames(1);
}

void TestInput::Touch(int finger, PointerPhase phase, std::optional<Vec2> worldPoint) {
    using K = RawInput::Kind;
    // finger indexes fingers_, which has 20 places.
    assert(finger >= 0 && finger < 20);
    Vec2& at = fingers_[finger];
    // The new point is kept, so a later Ended without one lifts the finger where it last was.
    if (worldPoint) at = *worldPoint;
    K kind = K::Move;
    switch (phase) {
        case PointerPhase::Began:
            kind = K::Down;
            break;
        case PointerPhase::Moved:
        case PointerPhase::Stationary:
            kind = K::Move;
            break;
        case PointerPhase::Ended:
            kind = K::Up;
            break;
        case PointerPhase::Canceled:
            kind = K::Cancel;
            break;
    }
    source().Push(RawInput::Touch(kind, finger, ScreenOf(at)));
}

}  // namespace ws::test
