#pragma once
// The one way input enters the runtime: the SDL backend, the headless backend, tests, replays and
// the automated player push raw events here, at any time; the input state takes them at the start
// of the next frame (InputState::ReadInput).
//
// A frame takes at most one down and one up per pointer, and one back-key release: an event that
// would be the second stays queued, with everything after it, for the following frame. So a quick
// tap that arrives within one frame still reads as a press on one frame and a release on the next.

#include <cstddef>
#include <deque>
#include <functional>

#include "platform/engine/math.h"

namespace ws {

enum class PointerSource { Mouse, Touch };

struct RawInput {
    enum class Kind {
        Down,       // a pointer (the mouse's first button, or a finger) went down,
        Move,       // moved (the mouse also while no button is down),
        Up,         // or went up
        Cancel,     // one pointer taken away by the system
        CancelAll,  // focus lost: every pointer is taken away
        BackDown,   // the back key
        BackUp,
    };
    Kind kind = Kind::Move;
    PointerSource source = PointerSource::Mouse;
    int id = 0;     // the finger id of a touch; 0 for the mouse
    Vec2 position;  // screen pixels, origin bottom-left, y up

    static RawInput Mouse(Kind kind, Vec2 position) { return {kind, PointerSource::Mouse, 0, position}; }
    static RawInput Touch(Kind kind, int finger, Vec2 position) {
        return {kind, PointerSource::Touch, finger, position};
    }
    static RawInput Of(Kind kind) { return {kind, PointerSource::Mouse, 0, {}}; }
};

class InputSource {
public:
    void Push(const RawInput& event) { queue_.push_back(event); }
    size_t pending() const { return queue_.size(); }
    void Clear() { queue_.clear(); }
    // Told of each event as a frame takes it (a recorder keeps them with the frame number).
    void SetObserver(std::function<void(const RawInput&)> observer) { observer_ = std::move(observer); }

private:
    friend class InputState;
    std::deque<RawInput> queue_;
    std::function<void(const RawInput&)> observer_;
};

}  // namespace ws
