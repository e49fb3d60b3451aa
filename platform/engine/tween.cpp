/*
 * Runs timed changes of an object's position, rotation or scale, or of a value the caller owns,
 * from a pool of records addressed by slot index and generation. A creation method takes a slot,
 * stores the goal and returns a weak handle; nothing is read from the object yet. Advance then
 * steps the records: Step counts off the delay, Begin captures the start, Apply writes the eased
 * value and Finish retires the record before running its completion action. Getters, setters and
 * actions may start tweens and so reallocate the pool, so code looks a record up again by index
 * after calling one.
 */
#include "platform/engine/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/engine/game_object.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/world.h"

namespace ws {

namespace {

// Clock sums drift by a few ulps; a 0.5 s tween must end on the frame that reaches 0.5 s.
constexpr double kEpsilon = 1e-6;

// Picks which property Begin reads as the start and which one Apply writes, so a new kind needs a
// creation method and a case in both switches.
enum class Kind : uint8_t {
    Move, MoveX, MoveY,
    LocalMove, LocalMoveX, LocalMoveY,
    Jump,
    Rotate, LocalRotate,
    Scale,
    Shake,
    Value, ColorValue,
};

// A slot goes from Waiting (Acquire) to Running (Begin), Dead (Retire) and Free (end of Advance).
// Dead is kept apart from Free because the active list still names the slot until Advance compacts
// it.
enum class State : uint8_t { Free, Waiting, Running, Dead };

// A stateless hash so a shake's waypoint k is a pure function of its seed: the same seed gives
// the same shake however the frames slice the time, forwards or backwards.
float Unit(uint32_t seed, uint32_t k, uint32_t salt) {
    // Seed, waypoint and salt all enter the mix, so one waypoint can draw independent numbers by
    // changing only the salt: 0 for the angle, 1 for the depth.
    uint64_t x = (uint64_t{seed} << 32) ^ (uint64_t{k} * 0x9E3779B97F4A7C15ull) ^ (uint64_t{salt} << 17);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The shift keeps the top 24 bits, which a float holds exactly, so the quotient cannot round
    // up to 1.
    return static_cast<float>(x >> 40) / static_cast<float>(1u << 24);  // [0, 1)
}

// Neither helper clamps a channel, so an incremental colour tween keeps its full step however many
// plays have gone by.
Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Color Sub(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }

}  // namespace

// The whole state of one tween. Acquire resets everything except the generation, which has to
// outlive each use of the slot for old handles to be told from new ones.
struct Tweens::Record {
    uint32_t generation = 1;
    State state = State::Free;
    Kind kind = Kind::Move;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool fadeOut = true;
    int loops = 1;       // plays in all; -1 for ever
    int loopsDone = 0;   // plays finished
    SlotId target;
    double delay = 0;
    // Counted separately from elapsed so that the part of a step that runs past the delay can be
    // handed to the first play.
    double waited = 0;   // time spent in the delay
    double elapsed = 0;  // time into the current play
    double duration = 0;

    // Vector kinds use all three channels; single-axis and float kinds use x.
    Vec3 from;    // captured when the tween starts
    // Kept beside `to` because the two can disagree for rotations: turning from 350 to 10 degrees
    // has a change of +20, so halfway is 360, yet the end writes 10.
    Vec3 change;  // from -> end of one play (the short way round for rotations)
    Vec3 to;      // written exactly at the end of a forward play
    Color colorFrom, colorTo;

    float power = 0;   // jump
    int jumps = 1;
    Vec3 strength;     // shake
    int vibrato = 10;
    float randomness = 90;
    float baseAngle = 0;
    uint32_t seed = 0;

    std::function<void()> onComplete;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Color()> getColor;
    std::function<void(Color)> setColor;

    // Dead records keep their place in the active list for a while, so lookups, counts and kills
    // all have to ask this first.
    bool live() const { return state == State::Waiting || state == State::Running; }

    // Progress through the current play, in the direction it runs.
    float LoopProgress() const {
        // A zero duration counts as complete, which also avoids dividing by zero.
        const double t = duration > 0 ? std::clamp(elapsed / duration, 0.0, 1.0) : 1.0;
        // The second, fourth and later even plays of a yoyo run backwards. With one play done and
        // a quarter of the next elapsed, progress is 0.75, and easing that value makes the return
        // retrace the outward curve.
        const bool backwards = loopType == LoopType::Yoyo && loopsDone % 2 == 1;
        return static_cast<float>(backwards ? 1.0 - t : t);
    }
    // Where the play just finished ends: a yoyo ends at its start after an even number of plays.
    float EndProgress() const {
        // Expects loopsDone to include the play just finished, hence the minus one: after two yoyo
        // plays (2 - 1) % 2 is 1, so the tween ends at its start.
        const bool backwards = loopType == LoopType::Yoyo && (loopsDone - 1) % 2 == 1;
        return backwards ? 0.0f : 1.0f;
    }
    // Moves both ends on by one play, so 0 to 2 becomes 2 to 4. `change` stays as it is, which
    // keeps every play the same length.
    void ShiftByOnePlay() {
        from += change;
        to += change;
        // Taken before either end moves; both must shift by the same difference.
        const Color d = Sub(colorTo, colorFrom);
        colorFrom = Add(colorFrom, d);
        colorTo = Add(colorTo, d);
    }

    // `t` is raw progress and decides the ends; `e` is the eased value and scales the path. The
    // ends return stored values, so rounding in from + change never shows there, while between
    // them an `e` outside 0..1 may overshoot.
    Vec3 At(float t, float e) const {
        if (t >= 1) return to;
        if (t <= 0) return from;
        return from + change * e;
    }
    float AtX(float t, float e) const {
        if (t >= 1) return to.x;
        if (t <= 0) return from.x;
        return from.x + change.x * e;
    }

    // `vibrato` is swings per second: 10 over 0.5 s gives 5 segments. At least two are needed,
    // since the first and last waypoints are both zero and one segment between them would not move
    // at all.
    int ShakeSegments() const {
        return std::max(2, static_cast<int>(std::lround(vibrato * duration)));
    }
    // Waypoint k of n: the first and last sit at the start position; each one between swings to
    // the other side of the last, turned by up to `randomness` degrees.
    Vec3 ShakePoint(int k, int n) const {
        if (k <= 0 || k >= n) return {};
        const auto uk = static_cast<uint32_t>(k);
        // Maps the draw from [0, 1) to [-1, 1), so a randomness of 90 turns the swing by up to 90
        // degrees either way.
        const float jitter = (Unit(seed, uk, 0) * 2 - 1) * randomness;
        const float angle = (baseAngle + 180.0f * static_cast<float>(k % 2) + jitter) * kDegToRad;
        // Falls linearly with the waypoint number: with n = 5, waypoint 1 has 0.8 of the strength
        // and waypoint 4 has 0.2.
        const float fade = fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(n) : 1.0f;
        const float depth = Unit(seed, uk, 1) * 2 - 1;
        return {std::cos(angle) * strength.x * fade, std::sin(angle) * strength.y * fade,
                depth * strength.z * fade};
    }
    Vec3 ShakeOffset(float e) const {
        const int n = ShakeSegments();
        // The clamp is needed because some eases leave 0..1, which would index past the waypoints.
        // With n = 5, e = 0.5 gives s = 2.5, halfway between waypoints 2 and 3.
        const float s = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
        // At e = 1, s equals n; the cap keeps the last segment and lets the interpolation reach
        // its far end.
        const int k = std::min(static_cast<int>(s), n - 1);
        return Vec3::Lerp(ShakePoint(k, n), ShakePoint(k + 1, n), s - static_cast<float>(k));
    }
};

// --- handles ---

Tween& Tween::Delay(float seconds) {
    // Ignored once the tween is running, because Step reads the delay only while waiting. A
    // negative delay becomes zero.
    if (auto* r = owner_ ? owner_->Get(id_) : nullptr; r && r->state == State::Waiting)
        r->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    // Takes effect at the next step even in the middle of a play, since Apply reads the ease each
    // time.
    if (auto* r = owner_ ? owner_->Get(id_) : nullptr) r->ease = ease;
    return *this;
}

Tween& Tween::Loops(int count, LoopType type) {
    if (auto* r = owner_ ? owner_->Get(id_) : nullptr) {
        // Any negative count is stored as -1, the endless mark, and zero becomes one play.
        r->loops = count < 0 ? -1 : std::max(count, 1);
        r->loopType = type;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
    // Holds a single action: a second call replaces the first.
    if (auto* r = owner_ ? owner_->Get(id_) : nullptr) r->onComplete = std::move(action);
    return *this;
}

Tween& Tween::Unscaled(bool on) {
    if (auto* r = owner_ ? owner_->Get(id_) : nullptr) r->unscaled = on;
    return *this;
}

bool Tween::IsActive() const { return owner_ && owner_->Get(id_); }

// Turns the tween's completion into the signal that resumes the coroutine. The wait is marked
// before the action is installed, and the action holds the scheduler and the wait's id by value,
// not the wait itself.
void Tween::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    RoutineWait* wait = h.promise().wait;
    if (!wait) return;
    wait->kind = WaitKind::Signal;
    wait->leaf = h;
    if (!wait->scheduler) return;
    OnComplete([scheduler = wait->scheduler, id = wait->id] { scheduler->Wake(id); });
}

void Tween::Kill(bool complete) {
    Tweens::Record* r = owner_ ? owner_->Get(id_) : nullptr;
    if (!r) return;
    // Goes by index, because completing may call setters and actions that move the records.
    if (complete) owner_->CompleteNow(id_.index);
    else owner_->Retire(*r);
}

// --- the pool ---

Tweens::Tweens(World& world) : world_(world) {}
// Defaulted here, where Record is a complete type; destroying the vector of records needs that.
Tweens::~Tweens() = default;

Tweens::Record* Tweens::Get(SlotId id) {
    if (id.index >= records_.size()) return nullptr;
    Record& r = records_[id.index];
    // Retire changes the generation, so a handle to an earlier tween in this slot fails the
    // comparison even after the slot is taken again.
    return r.generation == id.generation && r.live() ? &r : nullptr;
}

const Tweens::Record* Tweens::Get(SlotId id) const {
    return const_cast<Tweens*>(this)->Get(id);
}

// Reuses a free slot or grows the pool, and growing invalidates every Record reference held by a
// caller. The new tween joins the end of the active list, so tweens step in creation order.
uint32_t Tweens::Acquire(GameObject& target, float duration) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[index];
    const uint32_t generation = r.generation;
    // Clears what the last tween left, including its loop counts and shake settings, and then puts
    // the generation back.
    r = Record{};
    r.generation = generation;
    r.state = State::Waiting;
    r.target = target.slot();
    r.duration = std::max(0.0f, duration);
    active_.push_back(index);
    return index;
}

Tween Tweens::HandleOf(uint32_t index) { return Tween(this, {index, records_[index].generation}); }

GameObject* Tweens::Target(const Record& r) const {
    GameObject* o = world_.ResolveObject(r.target);
    // An object already marked for destruction counts as gone, so its tweens are dropped without
    // another write or a completion action.
    return o && !o->destroyRequested() ? o : nullptr;
}

// Ends a tween without running anything, and does nothing on one already ended. The slot is not
// freed here, because the active list still names it.
void Tweens::Retire(Record& r) {
    if (!r.live()) return;
    r.state = State::Dead;
    // Outdates every handle to this tween at once. Zero is skipped on wrap-around, so no record
    // ever carries generation 0.
    if (++r.generation == 0) r.generation = 1;
    // Drop the captures now; anything running was moved out of the record before it was called.
    r.onComplete = nullptr;
    r.getFloat = nullptr;
    r.setFloat = nullptr;
    r.getColor = nullptr;
    r.setColor = nullptr;
}

// --- creation ---

Tween Tweens::Move(GameObject& target, Vec3 to, float duration) {
    const uint32_t i = Acquire(target, duration);
    records_[i].kind = Kind::Move;
    records_[i].to = to;
    return HandleOf(i);
}

Tween Tweens::MoveX(GameObject& target, float to, float duration) {
    const uint32_t i = Acquire(target, duration);
    records_[i].kind = Kind::MoveX;
    records_[i].to = {to, 0, 0};
    return HandleOf(i);
}

Tween Tweens::MoveY(GameObject& target, float to, float duration) {
    const uint32_t i = Acquire(target, duration);
    records_[i].kind = Kind::MoveY;
    // Single-axis kinds keep their number in the x channel whichever axis they drive; Apply puts
    // it on the right one.
    records_[i].to = {to, 0, 0};
    return HandleOf(i);
}

Tween Tweens::LocalMove(GameObject& target, Vec3 to, float duration) {
    const uint32_t i = Acquire(target, duration);
    records_[i].kind = Kind::LocalMove;
    records_[i].to = to;
    return HandleOf(i);
}

Tween Tweens::LocalMoveX(GameObject& target, float to, float duration) {
    const uint32_t i = Acquire(target, duration);
    records_[i].kind = Kind::LocalMoveX;
    records_[i].to = {to, 0, 0};
    return HandleOf(i);
}

Tween Tweens::LocalMoveY(GameObject& target, float to, float duration) {
    const uint32_t i = Acquire(target, duration);
    records_[i].kind = Kind::LocalMoveY;
    records_[i].to = {to, 0, 0};
    return HandleOf(i);
}

Tween Tweens::Jump(GameObject& target, Vec3 to, float power, int jumps, float duration) {
    const uint32_t i = Acquire(target, duration);
    Record& r = records_[i];
    r.kind = Kind::Jump;
    r.to = to;
    r.power = power;
    // At least one hop, so the beat in Apply always has a whole arc to follow.
    r.jumps = std::max(jumps, 1);
    return HandleOf(i);
}

Tween Tweens::Rotate(GameObject& target, Vec3 eulerTo, float duration) {
    const uint32_t i = Acquire(target, duration);
    records_[i].kind = Kind::Rotate;
    // Only the goal is stored; the short way round is worked out in Begin, from the angles the
    // object has by then.
    records_[i].to = eulerTo;
    return HandleOf(i);
}

Tween Tweens::LocalRotate(GameObject& target, Vec3 eulerTo, float duration) {
    const uint32_t i = Acquire(target, duration);
    records_[i].kind = Kind::LocalRotate;
    records_[i].to = eulerTo;
    return HandleOf(i);
}

Tween Tweens::Scale(GameObject& target, Vec3 to, float duration) {
    const uint32_t i = Acquire(target, duration);
    records_[i].kind = Kind::Scale;
    records_[i].to = to;
    return HandleOf(i);
}

// Sets no goal: Begin uses the start position as the end too, since a shake returns to where it
// began.
Tween Tweens::ShakePosition(GameObject& target, float duration, Vec3 strength, int vibrato,
                            float randomness, bool fadeOut) {
    const uint32_t i = Acquire(target, duration);
    Record& r = records_[i];
    r.kind = Kind::Shake;
    r.ease = Ease::Linear;  // a shake keeps its pace; the fade-out already calms it
    r.strength = strength;
    r.vibrato = std::max(vibrato, 0);
    r.randomness = std::clamp(randomness, 0.0f, 180.0f);
    r.fadeOut = fadeOut;
    return HandleOf(i);
}

Tween Tweens::Value(GameObject& owner, std::function<float()> get, std::function<void(float)> set,
                    float to, float duration) {
    // Checked in debug builds only; Begin and Apply still test each function before calling it.
    assert(get && set);
    const uint32_t i = Acquire(owner, duration);
    Record& r = records_[i];
    r.kind = Kind::Value;
    r.to = {to, 0, 0};
    r.getFloat = std::move(get);
    r.setFloat = std::move(set);
    return HandleOf(i);
}

Tween Tweens::ColorValue(GameObject& owner, std::function<Color()> get, std::function<void(Color)> set,
                         Color to, float duration) {
    assert(get && set);
    const uint32_t i = Acquire(owner, duration);
    Record& r = records_[i];
    r.kind = Kind::ColorValue;
    r.colorTo = to;
    r.getColor = std::move(get);
    r.setColor = std::move(set);
    return HandleOf(i);
}

// --- stopping ---

Vec3 Tweens::ScaleAhead(const GameObject& target) const {
    // Compares slots rather than objects, as records hold no pointer to their target.
    const SlotId slot = target.slot();
    Vec3 most;
    auto widen = [&](Vec3 v) {
        most = {std::max(most.x, std::abs(v.x)), std::max(most.y, std::abs(v.y)), std::max(most.z, std::abs(v.z))};
    };
    for (uint32_t index : active_) {
        const Record& r = records_[index];
        if (!r.live() || r.target != slot || r.kind != Kind::Scale) continue;
        // Sizes are compared without sign, so a mirrored scale of -1.5 counts as 1.5.
        widen(r.to);
        // A waiting tween has not captured its start yet, so `from` means something only once it
        // is running.
        if (r.state == State::Running && r.loopType == LoopType::Yoyo) widen(r.from);
    }
    return most;
}

// Counts the tweens it ends itself; one that an earlier completion action already killed is passed
// over. Ended entries stay in the active list until the next Advance, so positions below `n` hold
// steady while actions append new ones.
int Tweens::KillAll(const GameObject& target, bool complete) {
    const SlotId slot = target.slot();
    int count = 0;
    // Tweens that completion actions start meanwhile are new ones: leave them running.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t index = active_[i];
        // Fetched afresh on each pass, since completing the previous tween may have reallocated
        // the records.
        Record& r = records_[index];
        if (!r.live() || r.target != slot) continue;
        ++count;
        if (complete) CompleteNow(index);
        else Retire(r);
    }
    return count;
}

void Tweens::KillAll() {
    for (size_t i = 0; i < active_.size(); ++i) Retire(records_[active_[i]]);
}

size_t Tweens::ActiveCount() const {
    return static_cast<size_t>(std::count_if(active_.begin(), active_.end(),
                                             [this](uint32_t i) { return records_[i].live(); }));
}

size_t Tweens::ActiveCount(const GameObject& target) const {
    const SlotId slot = target.slot();
    return static_cast<size_t>(std::count_if(active_.begin(), active_.end(), [this, slot](uint32_t i) {
        return records_[i].live() && records_[i].target == slot;
    }));
}

// --- running ---

bool Tweens::Begin(uint32_t index, GameObject& target) {
    Record& r = records_[index];
    Transform& t = target.transform();
    r.state = State::Running;
    r.elapsed = 0;
    switch (r.kind) {
        case Kind::Move:
        case Kind::Jump: r.from = t.position(); break;
        case Kind::MoveX: r.from = {t.position().x, 0, 0}; break;
        case Kind::MoveY: r.from = {t.position().y, 0, 0}; break;
        case Kind::LocalMove: r.from = t.localPosition(); break;
        case Kind::LocalMoveX: r.from = {t.localPosition().x, 0, 0}; break;
        case Kind::LocalMoveY: r.from = {t.localPosition().y, 0, 0}; break;
        case Kind::Rotate:
        case Kind::LocalRotate: {
            r.from = r.kind == Kind::Rotate ? t.eulerAngles() : t.localEulerAngles();
            r.change = {DeltaAngle(r.from.x, r.to.x), DeltaAngle(r.from.y, r.to.y),
                        DeltaAngle(r.from.z, r.to.z)};
            return true;
        }
        case Kind::Scale: r.from = t.localScale(); break;
        case Kind::Shake: {
            // Drawn when the shake starts, not when it is created, so delays affect which draws it
            // gets. Keep the order, seed first and then angle, or repeated runs will differ.
            Random& random = world_.random();
            r.from = t.localPosition();
            r.to = r.from;
            r.seed = static_cast<uint32_t>(random.Range(0, std::numeric_limits<int>::max()));
            r.baseAngle = random.Range(0.0f, 360.0f);
            return true;
        }
        case Kind::Value: {
            // Read once; the getter is not needed again.
            std::function<float()> get = std::move(r.getFloat);
            r.getFloat = nullptr;
            const float value = get ? get() : r.to.x;
            Record& again = records_[index];  // the getter may have started tweens
            if (!again.live()) return false;
            again.from = {value, 0, 0};
            again.change = again.to - again.from;
            return true;
        }
        case Kind::ColorValue: {
            std::function<Color()> get = std::move(r.getColor);
            r.getColor = nullptr;
            const Color value = get ? get() : r.colorTo;
            Record& again = records_[index];
            if (!again.live()) return false;
            again.colorFrom = value;
            // Colours need no `change`: Apply interpolates between the two stored ends.
            return true;
        }
    }
    r.change = r.to - r.from;
    return true;
}

// Writes the value for one moment of a play. Progress runs 0..1 in the direction of travel, and
// for value kinds this calls the caller's setter, so any Record reference held outside may be
// stale afterwards.
void Tweens::Apply(uint32_t index, GameObject& target, float progress) {
    Record& r = records_[index];
    Transform& t = target.transform();
    const float e = EaseValue(r.ease, progress);
    switch (r.kind) {
        case Kind::Move: t.SetPosition(r.At(progress, e)); break;
        case Kind::MoveX: {
            // Reads the current position and replaces one axis only, so a MoveX and a MoveY can
            // run on the same object together.
            Vec3 p = t.position();
            p.x = r.AtX(progress, e);
            t.SetPosition(p);
            break;
        }
        case Kind::MoveY: {
            Vec3 p = t.position();
            p.y = r.AtX(progress, e);
            t.SetPosition(p);
            break;
        }
        case Kind::LocalMove: t.SetLocalPosition(r.At(progress, e)); break;
        case Kind::LocalMoveX: {
            Vec3 p = t.localPosition();
            p.x = r.AtX(progress, e);
            t.SetLocalPosition(p);
            break;
        }
        case Kind::LocalMoveY: {
            Vec3 p = t.localPosition();
            p.y = r.AtX(progress, e);
            t.SetLocalPosition(p);
            break;
        }
        case Kind::Jump: {
            Vec3 p = r.At(progress, e);
            // Skipped at both ends, where the object must sit exactly on its start or goal.
            if (progress > 0 && progress < 1) {
                // The hops keep an even beat whatever the ease does to the path below them.
                const float s = progress * static_cast<float>(r.jumps);
                const float phase = s - std::floor(s);
                // A parabola that is 0 at phase 0 and 1 at phase 0.5. With two jumps, progress
                // 0.25 gives phase 0.5 and the full power, and progress 0.5 is back on the path
                // between hops.
                p.y += r.power * 4.0f * phase * (1.0f - phase);
            }
            t.SetPosition(p);
            break;
        }
        case Kind::Rotate: t.SetEulerAngles(r.At(progress, e)); break;
        case Kind::LocalRotate: t.SetLocalEulerAngles(r.At(progress, e)); break;
        case Kind::Scale: t.SetLocalScale(r.At(progress, e)); break;
        case Kind::Shake:
            t.SetLocalPosition(progress <= 0 || progress >= 1 ? r.from : r.from + r.ShakeOffset(e));
            break;
        case Kind::Value: {
            const float value = r.AtX(progress, e);
            const uint32_t generation = r.generation;
            // Called from a local: the setter may start tweens and so move records_.
            std::function<void(float)> set = std::move(r.setFloat);
            r.setFloat = nullptr;
            if (set) set(value);
            Record& again = records_[index];
            // Puts the setter back only if the tween survived its own call; a killed record must
            // stay empty.
            if (again.generation == generation && again.live()) again.setFloat = std::move(set);
            break;
        }
        case Kind::ColorValue: {
            const Color value = progress >= 1   ? r.colorTo
                                : progress <= 0 ? r.colorFrom
                                                : Color::Lerp(r.colorFrom, r.colorTo, e);
            const uint32_t generation = r.generation;
            std::function<void(Color)> set = std::move(r.setColor);
            r.setColor = nullptr;
            if (set) set(value);
            Record& again = records_[index];
            if (again.generation == generation && again.live()) again.setColor = std::move(set);
            break;
        }
    }
}

// Expects loopsDone to count the last play already, because EndProgress reads it. The final value
// is written first, then the tween is retired, and the action runs last, from a local, so it may
// start new tweens freely.
void Tweens::Finish(uint32_t index, GameObject& target, bool runAction) {
    const uint32_t generation = records_[index].generation;
    Apply(index, target, records_[index].EndProgress());
    Record& r = records_[index];
    if (r.generation != generation || !r.live()) return;  // its own setter killed it
    // Copied out before retiring, as the action may move the records and leave `r` dangling.
    const bool endless = r.loops < 0;
    std::function<void()> action = std::move(r.onComplete);
    r.onComplete = nullptr;
    Retire(r);  // first, so that the action sees a finished tween
    if (runAction && !endless && action) action();
}

void Tweens::CompleteNow(uint32_t index) {
    Record& r = records_[index];
    GameObject* target = Target(r);
    if (!target) {
        Retire(r);
        return;
    }
    // A delayed tween skips the rest of its delay, but still has to capture its start: a yoyo may
    // end there, and an incremental one builds on the change.
    if (r.state == State::Waiting && !Begin(index, *target)) return;
    Record& again = records_[index];
    if (again.loops > 0) {
        if (again.loopType == LoopType::Incremental)
            for (int i = again.loopsDone + 1; i < again.loops; ++i) again.ShiftByOnePlay();
        again.loopsDone = again.loops;
    } else {
        ++again.loopsDone;  // endless: the end of the current play
    }
    Finish(index, *target, true);
}

// Moves one tween on by a time step: drops it if its object is gone, uses up the delay, then
// finishes as many plays as the time covers and writes the value once.
void Tweens::Step(uint32_t index, double delta) {
    Record* r = &records_[index];
    if (!r->live()) return;
    GameObject* target = Target(*r);
    if (!target) {
        Retire(*r);  // its object is gone: drop it, touching nothing
        return;
    }
    if (r->state == State::Waiting) {
        r->waited += delta;
        if (r->waited + kEpsilon < r->delay) return;
        // Time past the delay goes to the play: with a delay of 0.25 and steps of 0.1, the third
        // step starts the tween 0.05 s in.
        delta = std::max(0.0, r->waited - r->delay);
        if (!Begin(index, *target)) return;
        r = &records_[index];
        // The getter called by Begin may have destroyed the object, so it is resolved a second
        // time.
        target = Target(*r);
        if (!target) {
            Retire(*r);
            return;
        }
    }
    r->elapsed += delta;
    // One long step may cover several plays. With a duration of 0.5, three loops and 1.2 s
    // elapsed, two plays finish and the third is written at 0.2 s, or progress 0.4.
    while (r->elapsed + kEpsilon >= r->duration) {
        ++r->loopsDone;
        if (r->loops >= 0 && r->loopsDone >= r->loops) {
            Finish(index, *target, true);
            return;
        }
        // The leftover of this play carries into the next one.
        r->elapsed = std::max(0.0, r->elapsed - r->duration);
        if (r->loopType == LoopType::Incremental) r->ShiftByOnePlay();
        // Without this an endless tween would never leave the loop, since its elapsed time cannot
        // drop below a zero duration.
        if (r->duration <= kEpsilon) break;  // an endless zero-length tween: one play a frame
    }
    Apply(index, *target, r->LoopProgress());
}

// Steps every tween once and then clears out the ended ones. It must not be re-entered from a
// callback: the inner call would compact the list that the outer loop is still walking.
void Tweens::Advance(double gameDelta, double realDelta) {
    assert(!advancing_ && "tweens advanced from inside their own callbacks");
    advancing_ = true;
    // Index loop over the entries present now: tweens started by callbacks wait for next frame.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t index = active_[i];
        Step(index, records_[index].unscaled ? realDelta : gameDelta);
    }
    advancing_ = false;
    // Only here do retired slots go back to the pool, so no slot is reused while the list above
    // still names it.
    size_t keep = 0;
    // Covers the whole list, not just the first `n`, so tweens started during the callbacks are
    // kept and any already killed are dropped.
    for (size_t i = 0; i < active_.size(); ++i) {
        const uint32_t index = active_[i];
        Record& r = records_[index];
        if (r.state == State::Dead) {
            r.state = State::Free;
            free_.push_back(index);
        } else {
            // Closes the gaps without reordering: slots 3, 5, 7 with 5 dead become 3, 7.
            active_[keep++] = index;
        }
    }
    active_.resize(keep);
}

}  // namespace ws
