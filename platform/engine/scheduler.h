#pragma once
// Delayed calls by method name and timed sequences, both owned by components and dropped with
// them. Pools are reused, so a steady game schedules without allocating.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/routine.h"

namespace ws {

struct MethodInfo;

class Scheduler {
public:
    explicit Scheduler(World& world) : world_(world) {}
    ~Scheduler();

    // Delayed calls: fire once the game time reaches now + delay, even on an inactive object.
    bool Invoke(Component& target, std::string_view method, double delaySeconds);
    void CancelInvoke(const Component& target);
    void CancelInvoke(const Component& target, std::string_view method);
    bool IsInvoking(const Component& target, std::string_view method) const;
    size_t pendingCalls() const;

    RoutineId Start(Component& owner, Routine routine);
    // Resumes a sequence parked on a signal at once, inside the caller's step: a tween completion
    // goes on with its "then" on the very step the tween ends.
    void Wake(RoutineId id);
    void Stop(RoutineId id);
    void StopAll(const Component& owner);
    size_t runningRoutines() const;

    // Called by the world in step 7.
    void RunDueCalls();
    void RunRoutines();
    void Clear();

private:
    struct Call {
        SlotId target;
        const MethodInfo* method;
        double due;
        uint64_t seq;
        bool cancelled;
    };
    struct Sequence {
        RoutineId id = 0;
        SlotId owner;
        Routine routine;
        RoutineWait wait;
        double wakeAt = 0;        // game or real time, by wait.kind
        uint64_t parkedFrame = 0; // a Frame wait resumes on a later frame than it parked on
        bool running = false;
        bool stopped = false;
    };
    void Park(Sequence& s);
    bool Step(Sequence& s);

    World& world_;
    std::vector<Call> calls_;
    std::vector<Call> due_;
    uint64_t nextSeq_ = 1;
    std::vector<std::unique_ptr<Sequence>> sequences_;
    std::vector<std::unique_ptr<Sequence>> spare_;
    RoutineId nextRoutine_ = 1;
    bool iterating_ = false;
};

}  // namespace ws
