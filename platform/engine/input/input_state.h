#pragma once
// The input of the current frame, read from the input source at the start of each frame: every
// pointer with its phase, the primary pointer, and the back key. Mouse and touch share one
// model, so code that reads the primary pointer works with either.
//
// The primary pointer is the earliest pressed of the pointers down this frame (the mouse's first
// button, or the first finger). A cancelled pointer counts as lifted: anything waiting for the
// release sees it.
//
//   const InputState& in = InputState::Of(world());
//   if (in.primaryWentDown() && !EventSystem::Of(world()).IsPointerOverUi()) BeginPan(in.primaryPosition());
//
// What covers the game (an ad) may take input for itself (input_capture.h): the pointers and the
// back key it captures never appear here.

#include <cstdint>
#include <vector>

#include "platform/engine/input/input_capture.h"
#include "platform/engine/input/input_source.h"
#include "platform/engine/input/pointer.h"
#include "platform/engine/system.h"

namespace ws {

class World;

class InputState : public System {
public:
    // Adds the input state to the world unless it is there already; backends and tests call it
    // before the first frame.
    static InputState& Install(World& world);
    // The installed input state, or one that never reports input.
    static const InputState& Of(const World& world);

    InputSource& source() { return source_; }

    // Pointers down this frame or lifted in it, in the order they went down.
    const std::vector<PointerEvent>& pointers() const { return pointers_; }
    // A pointer of this frame by finger id (the mouse is finger 0), or null.
    const PointerEvent* Find(int fingerId) const;
    bool anyHeld() const;

    bool primaryWentDown() const { return primary_ && primary_->phase == PointerPhase::Began; }
    bool primaryHeld() const { return primary_ && primary_->held(); }
    bool primaryWentUp() const { return primary_ && primary_->ended(); }
    // Where the primary pointer is, or where it or the mouse was last seen.
    Vec2 primaryPosition() const { return primaryPosition_; }
    Vec3 primaryWorldPoint(float depth = 0) const;
    bool primaryOverUi() const { return primaryOverUi_; }

    bool backKeyReleased() const { return backReleased_ && !backTaken_; }
    bool backKeyHeld() const { return backHeld_; }
    // Something answered this frame's back key (the topmost panel): nothing else sees it now.
    void TakeBackKey() { backTaken_ = true; }

    // Not owned; set it back to null before it goes.
    void SetCapture(InputCapture* capture) { capture_ = capture; }
    // The whole screen belongs to the capture now (a full-screen ad is up).
    bool screenCaptured() const { return capture_ && capture_->CapturesScreen(); }

    void ReadInput(World& world) override;

private:
    struct Track {
        PointerSource source;
        int id;
        uint64_t order;  // when it went down
        bool down = true;
        bool changed = false;  // went down or up this frame
        bool captured = false; // went down on what covers the game: its own, never the game's
        Vec2 frameStart;
        PointerEvent event;
    };
    Track* FindTrack(PointerSource source, int id);
    bool Take(const RawInput& e, bool screenCaptured);  // false: the event waits for the next frame
    void CancelForTheGame();  // the screen was just covered: the game's pointers are taken away

    InputSource source_;
    std::vector<Track> tracks_;
    std::vector<PointerEvent> pointers_;
    std::vector<PointerEvent> captured_;  // this frame's, for the capture
    const PointerEvent* primary_ = nullptr;
    Vec2 primaryPosition_;
    Vec3 primaryWorld_;
    bool primaryOverUi_ = false;
    bool backHeld_ = false;
    bool backReleased_ = false;
    bool backTaken_ = false;
    bool capturedBack_ = false;
    InputCapture* capture_ = nullptr;
    uint64_t nextOrder_ = 1;
};

}  // namespace ws
