#pragma once
// Value animations bound to a scene object: moves, jumps, rotations, scalings, shakes and
// value tweens that the render layer uses for sprite colours and fill amounts.
//
//   world.tweens().Move(pan, {0, -1, 0}, 0.5f).Delay(0.2f).OnComplete([this] { Next(); });
//
// A tween starts from the value its target has when the tween starts running (after its delay),
// so a tween started in another's completion action goes on from where that one ended. A tween
// ends with its object: nothing runs against an object destroyed or marked for destruction, and
// its completion action does not run either. Timing is exact on the simulated clock: a 0.5 s
// tween completes, and runs its completion action, on the frame whose accumulated time reaches
// 0.5 s. A tween started during Advance (from a completion action) first moves on the next frame.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/engine/routine.h"

namespace ws {

class World;
class GameObject;

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InBack, OutBack,
    OutBounce,
    OutElastic,
};
constexpr Ease kDefaultEase = Ease::OutQuad;
float EaseValue(Ease ease, float t);  // t in 0..1

enum class LoopType { Restart, Yoyo, Incremental };

class Tweens;

// A weak handle to a running tween; every call on a finished or killed tween does nothing.
class Tween {
public:
    Tween() = default;
    Tween& Delay(float seconds);
    Tween& SetEase(Ease ease);
    // count: how many times to play in all; -1 loops for ever.
    Tween& Loops(int count, LoopType type = LoopType::Restart);
    // Runs once the last play ends; never for an endless tween.
    Tween& OnComplete(std::function<void()> action);
    // Runs on real time, unaffected by the time scale.
    Tween& Unscaled(bool on = true);
    bool IsActive() const;
    // Stops the tween where it is; with complete, jumps to the end and runs the completion action
    // (an endless tween jumps to the end of its current play and has no completion).
    void Kill(bool complete = false);

    // Awaited in a timed sequence, the tween is the sequence's "then": the sequence goes on in the
    // tween's completion, on the very step it ends. A tween that is killed, or whose object goes,
    // never completes, and the sequence ends there with it (the tween's own completion action is
    // replaced by the wake-up).
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}

private:
    friend class Tweens;
    Tween(Tweens* owner, SlotId id) : owner_(owner), id_(id) {}
    Tweens* owner_ = nullptr;
    SlotId id_;
};

class Tweens {
public:
    explicit Tweens(World& world);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    Tween Move(GameObject& target, Vec3 to, float duration);
    Tween MoveX(GameObject& target, float to, float duration);
    Tween MoveY(GameObject& target, float to, float duration);
    Tween LocalMove(GameObject& target, Vec3 to, float duration);
    Tween LocalMoveX(GameObject& target, float to, float duration);
    Tween LocalMoveY(GameObject& target, float to, float duration);
    // Arcs to `to` in `jumps` hops, each rising `power` world units above the straight path.
    Tween Jump(GameObject& target, Vec3 to, float power, int jumps, float duration);
    // World rotation to the Euler angles, each axis the shortest way round.
    Tween Rotate(GameObject& target, Vec3 eulerTo, float duration);
    Tween LocalRotate(GameObject& target, Vec3 eulerTo, float duration);
    Tween Scale(GameObject& target, Vec3 to, float duration);
    // Shakes the local position around where it was and returns there at the end. Linear unless
    // SetEase says otherwise; the waypoints come from world.random(), so a seed repeats a shake.
    Tween ShakePosition(GameObject& target, float duration, Vec3 strength, int vibrato = 10,
                        float randomness = 90, bool fadeOut = true);
    // A value tween on a property the caller owns (a sprite's colour, an image's fill amount).
    // `get` is read once when the tween starts; `set` runs on every step. Bound to `owner`.
    Tween Value(GameObject& owner, std::function<float()> get, std::function<void(float)> set,
                float to, float duration);
    Tween ColorValue(GameObject& owner, std::function<Color()> get, std::function<void(Color)> set,
                     Color to, float duration);

    // Stops every tween of the object without completing them; returns how many.
    int KillAll(const GameObject& target, bool complete = false);
    // The largest local scale the object's running scale tweens will give it, axis by axis (its
    // end, or its start for one that comes back); zero without one. Lets a picture be made once at
    // the size an animation grows it to.
    Vec3 ScaleAhead(const GameObject& target) const;
    void KillAll();
    size_t ActiveCount() const;
    // The tweens running on one object, delayed ones included.
    size_t ActiveCount(const GameObject& target) const;

    // Step 8 of the frame.
    void Advance(double gameDelta, double realDelta);

private:
    friend class Tween;
    struct Record;
    Record* Get(SlotId id);
    const Record* Get(SlotId id) const;
    uint32_t Acquire(GameObject& target, float duration);
    Tween HandleOf(uint32_t index);
    GameObject* Target(const Record& r) const;
    // Each of these may run caller code (getters, setters, completion actions), after which
    // records_ may have grown: they take slot indices, never references.
    void Step(uint32_t index, double delta);
    bool Begin(uint32_t index, GameObject& target);
    void Apply(uint32_t index, GameObject& target, float progress);
    void Finish(uint32_t index, GameObject& target, bool runAction);
    void CompleteNow(uint32_t index);
    void Retire(Record& r);

    World& world_;
    std::vector<Record> records_;
    std::vector<uint32_t> free_;     // retired slots, reused once Advance has dropped them
    std::vector<uint32_t> active_;   // creation order; retired entries leave at the end of Advance
    bool advancing_ = false;
};

}  // namespace ws
