/*
 * Turns queued raw events into one frame's pointer list, primary pointer and back-key state.
 * ReadInput drops the tracks lifted in the frame before, cancels the game's pointers if the screen
 * is covered, lets Take apply events until one has to wait, and then builds the pointer events
 * from the tracks. Tracks last from frame to frame, while the two event lists are rebuilt each
 * time. A track is marked as captured when it goes down and keeps that mark, which decides whether
 * the game or the capture gets it.
 */
#include "platform/engine/input/input_state.h"

#include <algorithm>

#include "platform/engine/camera.h"
#include "platform/engine/input/event_system.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
// A letterbox bar is no part of the scene: a press there reaches nothing in it.
bool OutsideTheView(const CameraView& view, Vec2 p) {
    if (!view.letterboxed()) return false;
    const Rect v = view.viewport();
    return p.x < v.x || p.y < v.y || p.x > v.x + v.width || p.y > v.y + v.height;
}
}  // namespace

InputState& InputState::Install(World& world) {
    if (auto* s = world.FindSystem<InputState>()) return *s;
    return world.AddSystem(std::make_unique<InputState>());
}

const InputState& InputState::Of(const World& world) {
    if (const auto* s = world.FindSystem<InputState>()) return *s;
    static const InputState idle;
    return idle;
}

// The mouse and a finger with id 0 both match 0. The one pressed first is returned, since the list
// keeps the order of the tracks.
const PointerEvent* InputState::Find(int fingerId) const {
    for (const auto& p : pointers_)
        if (p.fingerId == fingerId) return &p;
    return nullptr;
}

bool InputState::anyHeld() const {
    return std::any_of(pointers_.begin(), pointers_.end(), [](const PointerEvent& p) { return p.held(); });
}

Vec3 InputState::primaryWorldPoint(float depth) const {
    return {primaryWorld_.x, primaryWorld_.y, primaryWorld_.z + depth};
}

// Source and id must both match, so the mouse and finger 0 have separate tracks. The pointer is
// good only until tracks_ grows or shrinks.
InputState::Track* InputState::FindTrack(PointerSource source, int id) {
    for (auto& t : tracks_)
        if (t.source == source && t.id == id) return &t;
    return nullptr;
}

// True means the event is used up, even if it had no effect. The changed flag holds a pointer to
// one phase change a frame: a down sets it, and an up that finds it set returns false.
bool InputState::Take(const RawInput& e, bool screenCaptured) {
    using K = RawInput::Kind;
    switch (e.kind) {
        case K::Down: {
            if (Track* t = FindTrack(e.source, e.id)) {
                // The track went down or was lifted in this frame. A new press after a lift has to
                // wait until ReadInput has removed the old track.
                if (t->changed) return false;
                t->event.position = e.position;  // a repeated down of a held pointer reads as a move
                if (e.source == PointerSource::Mouse && !t->captured) primaryPosition_ = e.position;
                return true;
            }
            Track t{e.source, e.id, nextOrder_++};
            // Decided once, at the press: a finger that slides off a banner stays captured, and
            // one that slides onto it stays the game's.
            t.captured = capture_ && (screenCaptured || capture_->CapturesPointAt(e.position));
            if (e.source == PointerSource::Mouse && !t.captured) primaryPosition_ = e.position;
            t.changed = true;
            t.frameStart = e.position;
            t.event.fingerId = e.id;
            t.event.phase = PointerPhase::Began;
            t.event.position = e.position;
            t.event.isMouse = e.source == PointerSource::Mouse;
            tracks_.push_back(t);
            return true;
        }
        case K::Move: {
            Track* t = FindTrack(e.source, e.id);
            // The resting mouse hovers the game only while nothing covers it.
            const bool covered = screenCaptured || (t && t->captured);
            if (e.source == PointerSource::Mouse && !covered) primaryPosition_ = e.position;
            // A move after the lift in the same frame must not shift the position the pointer
            // ended at.
            if (t && t->down) t->event.position = e.position;
            return true;
        }
        case K::Up:
        case K::Cancel: {
            Track* t = FindTrack(e.source, e.id);
            if (!t || !t->down) return true;  // nothing to lift
            if (t->changed) return false;
            t->down = false;
            t->changed = true;
            if (e.kind == K::Up) {
                t->event.phase = PointerPhase::Ended;
                t->event.position = e.position;
            } else {
                // A cancel keeps the last known position; the one in the raw event is not read.
                t->event.phase = PointerPhase::Canceled;
            }
            return true;
        }
        case K::CancelAll: {
            // Checked for all tracks before any is touched, so the event is applied whole or waits
            // whole. Tracks already lifted do not hold it up.
            for (const auto& t : tracks_)
                if (t.down && t.changed) return false;
            for (auto& t : tracks_) {
                if (!t.down) continue;
                t.down = false;
                t.changed = true;
                t.event.phase = PointerPhase::Canceled;
            }
            backHeld_ = false;
            return true;
        }
        case K::BackDown:
            if (!screenCaptured) backHeld_ = true;
            return true;
        case K::BackUp:
            if (screenCaptured) {
                if (capturedBack_) return false;
                capturedBack_ = true;
                backHeld_ = false;
                return true;
            }
            if (backReleased_) return false;
            backReleased_ = true;
            backHeld_ = false;
            return true;
    }
    return true;
}

// Runs before the queue is read, so a queued up for one of these pointers finds nothing to lift
// and is dropped. The back key stops being held without a release being reported.
void InputState::CancelForTheGame() {
    for (auto& t : tracks_) {
        if (t.captured || !t.down) continue;
        t.down = false;
        t.changed = true;
        t.event.phase = PointerPhase::Canceled;
    }
    backHeld_ = false;
}

void InputState::ReadInput(World& world) {
    // Pointers lifted last frame are gone now; the others start the frame where they are.
    std::erase_if(tracks_, [](const Track& t) { return !t.down; });
    for (auto& t : tracks_) {
        t.changed = false;
        t.frameStart = t.event.position;
    }
    backReleased_ = false;
    backTaken_ = false;
    capturedBack_ = false;

    // Asked once a frame: a cover that comes up takes the input from this frame on.
    const bool covered = screenCaptured();
    if (covered) CancelForTheGame();
    auto& queue = source_.queue_;
    while (!queue.empty()) {
        const RawInput e = queue.front();
        // Stops at the first event that must wait, even if those behind it concern other pointers,
        // so the order of events is kept.
        if (!Take(e, covered)) break;
        queue.pop_front();
        if (source_.observer_) source_.observer_(e);
    }

    const CameraView view = Camera::MainView(world);
    EventSystem* ui = EventSystem::Find(world);
    if (ui) ui->BeginFrame();
    pointers_.clear();
    captured_.clear();
    for (auto& t : tracks_) {
        PointerEvent& ev = t.event;
        // Only the net movement counts: a pointer that goes from x 100 to 120 and back to 100
        // within a frame is Stationary with a zero delta.
        if (t.down && !t.changed)
            ev.phase = ev.position == t.frameStart ? PointerPhase::Stationary : PointerPhase::Moved;
        ev.deltaPosition = ev.phase == PointerPhase::Began ? Vec2{} : ev.position - t.frameStart;
        ev.worldPosition = view.ScreenToWorld(Vec3(ev.position));
        if (t.captured) {
            ev.overUi = false;
            captured_.push_back(ev);
            continue;
        }
        ev.overUi = OutsideTheView(view, ev.position) || (ui && ui->ElementAt(ev.position));
        pointers_.push_back(ev);
    }
    // Taken only after the loop, because adding to pointers_ could move its elements and leave
    // this pointer dangling.
    primary_ = pointers_.empty() ? nullptr : &pointers_.front();
    if (primary_) primaryPosition_ = primary_->position;
    primaryWorld_ = view.ScreenToWorld(Vec3(primaryPosition_));
    // A covered screen always reads as over the interface. With no pointer down, the test uses the
    // last known position.
    primaryOverUi_ = covered || (primary_ ? primary_->overUi
                                          : OutsideTheView(view, primaryPosition_) || (ui && ui->ElementAt(primaryPosition_)));

    if (!capture_) return;
    for (const PointerEvent& p : captured_) capture_->OnCapturedPointer(p);
    if (capturedBack_) capture_->OnCapturedBackKey();
}

}  // namespace ws
