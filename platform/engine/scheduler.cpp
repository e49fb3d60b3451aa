/*
 * Runs delayed method calls and timed sequences against the world's clock. Invoke queues a call in
 * calls_, and RunDueCalls moves the due ones to due_ and fires them. Start steps a sequence at
 * once and parks it on whatever it waits for; RunRoutines, or Wake for a signal, steps it again
 * until it ends. Both kinds hold their component as a slot id and resolve it before resuming, so
 * work whose component is gone is dropped. Stopped sequences stay in the list until RunRoutines
 * recycles them.
 */
#include "platform/engine/scheduler.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

namespace {
// Clock sums drift by a few ulps; a call due at 0.5 s must fire on the frame that reaches 0.5 s.
constexpr double kEpsilon = 1e-6;
}  // namespace

Scheduler::~Scheduler() { Clear(); }

bool Scheduler::Invoke(Component& target, std::string_view method, double delaySeconds) {
    const TypeInfoBase* type = target.type();
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m || m->arg != ArgKind::None) {
        world_.log().Error("delayed call: " + std::string(target.TypeName()) + " has no method \"" +
                               std::string(method) + "\" without arguments",
                           &target.gameObject());
        return false;
    }
    // The sequence number orders calls due at the same time. A call queued from inside a delayed
    // call lands in calls_, not due_, so even with zero delay it waits for the next RunDueCalls.
    calls_.push_back({SlotOf(target), m, world_.time().time + delaySeconds, nextSeq_++, false});
    return true;
}

void Scheduler::CancelInvoke(const Component& target) {
    const SlotId slot = SlotOf(target);
    // Calls are flagged rather than erased, because this may run from inside a call while
    // RunDueCalls is walking due_; that list is marked too so a later call of the same frame is
    // skipped.
    for (auto& c : calls_) if (c.target == slot) c.cancelled = true;
    for (auto& c : due_) if (c.target == slot) c.cancelled = true;
}

void Scheduler::CancelInvoke(const Component& target, std::string_view method) {
    const SlotId slot = SlotOf(target);
    for (auto& c : calls_) if (c.target == slot && c.method->name == method) c.cancelled = true;
    for (auto& c : due_) if (c.target == slot && c.method->name == method) c.cancelled = true;
}

bool Scheduler::IsInvoking(const Component& target, std::string_view method) const {
    // Looks only at calls_, which a call has already left when it fires: a method asking about
    // itself gets false unless it was queued again.
    const SlotId slot = SlotOf(target);
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return !c.cancelled && c.target == slot && c.method->name == method;
    });
}

size_t Scheduler::pendingCalls() const {
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.cancelled; }));
}

void Scheduler::RunDueCalls() {
    // With the tolerance, a call due at 0.5 fires when the clock reads 0.4999995, since now
    // becomes 0.5000005.
    const double now = world_.time().time + kEpsilon;
    due_.clear();
    // Due calls are copied out before any of them runs, since a called method may Invoke again and
    // grow calls_. The erase below must use the same time test, or a call would fire twice or be
    // lost.
    for (auto& c : calls_)
        if (!c.cancelled && c.due <= now) due_.push_back(c);
    std::erase_if(calls_, [now](const Call& c) { return c.cancelled || c.due <= now; });
    if (due_.empty()) return;
    std::sort(due_.begin(), due_.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // Index loop: a call may cancel a later one of this frame.
    for (size_t i = 0; i < due_.size(); ++i) {
        if (due_[i].cancelled) continue;
        // Resolved just before each call, as an earlier call of this frame may have removed the
        // target.
        Component* target = world_.ResolveComponent(due_[i].target);
        if (!target) continue;
        due_[i].method->call(*target, MethodArg{});
    }
    due_.clear();
}

RoutineId Scheduler::Start(Component& owner, Routine routine) {
    if (!routine.Valid()) return 0;
    if (!owner.gameObject().activeInHierarchy()) {
        world_.log().Warning("timed sequence not started: the object is inactive", &owner.gameObject());
        return 0;
    }
    std::unique_ptr<Sequence> s;
    if (!spare_.empty()) {
        s = std::move(spare_.back());
        spare_.pop_back();
    } else {
        s = std::make_unique<Sequence>();
    }
    // A recycled Sequence gets a fresh id, so an id kept from its former use no longer matches it
    // in Wake or Stop.
    s->id = nextRoutine_++;
    s->owner = SlotOf(owner);
    s->routine = std::move(routine);
    s->wait = RoutineWait{};
    s->wait.scheduler = this;
    s->wait.id = s->id;
    s->stopped = false;
    // Refers to the heap object, not the vector element, so it holds even if the first step starts
    // more sequences and sequences_ grows.
    Sequence& ref = *s;
    sequences_.push_back(std::move(s));
    // The id is returned even if the sequence finishes in its first step; Wake and Stop then find
    // it stopped and do nothing.
    const RoutineId id = ref.id;
    if (Step(ref)) Park(ref);
    return id;
}

bool Scheduler::Step(Sequence& s) {
    // While this flag is set, Stop and StopAll only mark the sequence. The routine is released
    // here once its step has returned, never while its own code is still running.
    s.running = true;
    const bool alive = s.routine.Step(s.wait);
    s.running = false;
    if (!alive || s.stopped) {
        s.stopped = true;
        s.routine = Routine{};
        s.wait.until = nullptr;
        return false;
    }
    return true;
}

// Turns the wait into an absolute wake time: 2 seconds of game time parked at 10 wakes at 12.
// Until, Signal and Frame waits don't use wakeAt. The frame number keeps RunRoutines from resuming
// the sequence in the frame it parked.
void Scheduler::Park(Sequence& s) {
    const Time& t = world_.time();
    s.parkedFrame = t.frameCount;
    switch (s.wait.kind) {
        case WaitKind::GameTime: s.wakeAt = t.time + s.wait.seconds; break;
        case WaitKind::RealTime: s.wakeAt = t.unscaledTime + s.wait.seconds; break;
        default: s.wakeAt = 0; break;
    }
}

void Scheduler::Wake(RoutineId id) {
    for (auto& s : sequences_) {
        if (s->id != id) continue;
        // A late wake is ignored: the sequence has ended or has moved on to another kind of wait.
        if (s->stopped || s->wait.kind != WaitKind::Signal) return;
        const Component* owner = world_.ResolveComponent(s->owner);
        if (!owner || owner->gameObject().destroyRequested() || !owner->gameObject().activeInHierarchy()) {
            // Going with its owner: the chain ends here, as the tween's "then" would have.
            s->stopped = true;
            s->routine = Routine{};
            s->wait.until = nullptr;
            return;
        }
        if (s->running) {
            // It woke itself (a tween it awaits was completed from inside it): next frame.
            s->wait.kind = WaitKind::Frame;
            return;
        }
        if (Step(*s)) Park(*s);
        return;
    }
}

void Scheduler::Stop(RoutineId id) {
    for (auto& s : sequences_) {
        if (s->id != id || s->stopped) continue;
        s->stopped = true;
        if (!s->running) {
            s->routine = Routine{};
            s->wait.until = nullptr;
        }
    }
}

void Scheduler::StopAll(const Component& owner) {
    const SlotId slot = SlotOf(owner);
    for (auto& s : sequences_) {
        if (s->owner != slot || s->stopped) continue;
        s->stopped = true;
        // A sequence that stops itself is torn down once it has parked, not under its own feet.
        if (!s->running) {
            s->routine = Routine{};
            s->wait.until = nullptr;
        }
    }
}

size_t Scheduler::runningRoutines() const {
    return static_cast<size_t>(std::count_if(sequences_.begin(), sequences_.end(),
                                             [](const auto& s) { return !s->stopped; }));
}

void Scheduler::RunRoutines() {
    const Time& t = world_.time();
    // The count is fixed up front: sequences started during this pass already had their first step
    // in Start and wait for the next pass.
    const size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        Sequence& s = *sequences_[i];
        if (s.stopped) continue;
        if (!world_.ResolveComponent(s.owner)) {
            s.stopped = true;
            s.routine = Routine{};
            continue;
        }
        // Skips a sequence that already ran this frame, through Start or Wake.
        if (t.frameCount <= s.parkedFrame) continue;
        bool ready = false;
        switch (s.wait.kind) {
            case WaitKind::GameTime: ready = t.time + kEpsilon >= s.wakeAt; break;
            case WaitKind::RealTime: ready = t.unscaledTime + kEpsilon >= s.wakeAt; break;
            // A missing condition counts as met, so the sequence cannot hang on it.
            case WaitKind::Until: ready = !s.wait.until || s.wait.until(); break;
            // Signal waits are resumed only by Wake.
            case WaitKind::Signal: ready = false; break;
            case WaitKind::Frame:
            case WaitKind::None: ready = true; break;
        }
        if (ready && Step(s)) Park(s);
    }
    // Recycle finished sequences, keeping the order of the rest.
    size_t keep = 0;
    // Slides the live entries forward: with A and C stopped in A, B, C, D, B moves to 0, D to 1,
    // and keep ends at 2. A and C go to spare_ for Start to reuse.
    for (size_t i = 0; i < sequences_.size(); ++i) {
        if (sequences_[i]->stopped && !sequences_[i]->running) {
            spare_.push_back(std::move(sequences_[i]));
        } else {
            if (keep != i) sequences_[keep] = std::move(sequences_[i]);
            ++keep;
        }
    }
    sequences_.resize(keep);
}

// Drops all work without firing it. The id counters are not reset, so ids from before cannot match
// later sequences.
void Scheduler::Clear() {
    calls_.clear();
    due_.clear();
    sequences_.clear();
    spare_.clear();
}

}  // namespace ws
