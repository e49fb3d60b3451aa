/*
 * Steps a coroutine sequence by resuming its innermost parked frame, after the first call has tied
 * it to the shared wait record.
 */
#include "platform/engine/routine.h"

namespace ws {

bool Routine::Step(RoutineWait& wait) {
    if (!handle_ || handle_.done()) return false;
    if (!wait.leaf) {
        handle_.promise().wait = &wait;
        wait.leaf = handle_;
    }
    wait.kind = WaitKind::None;
    std::coroutine_handle<> leaf = wait.leaf;
    leaf.resume();
    return !handle_.done();
}

}  // namespace ws
