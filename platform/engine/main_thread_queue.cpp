/*
 * Queues callbacks under a mutex, then runs them as a swapped-out batch.
 */
#include "platform/engine/main_thread_queue.h"

namespace ws {

void MainThreadQueue::Post(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(action));
}

void MainThreadQueue::Drain() {
    {
        std::lock_guard lock(mutex_);
        running_.swap(pending_);
    }
    // Runs unlocked, so an action can call Post without deadlocking.
    for (auto& action : running_) action();
    running_.clear();
}

}  // namespace ws
