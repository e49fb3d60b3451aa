/*
 * Runs queued callbacks one at a time on a single thread while RunAndWait blocks its caller; one
 * mutex guards the queue, the counters and the stop flag, with wake_ for the worker and done_ for
 * the waiters.
 */
#include "platform/services/ads/callback_thread.h"

#include <pthread.h>

namespace ws {

CallbackThread::CallbackThread() {
    // Held until id_ is stored, since IsCurrent() reads it without the mutex.
    std::unique_lock lock(mutex_);
    thread_ = std::thread([this] { Loop(); });
    id_ = thread_.get_id();
}

CallbackThread::~CallbackThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void CallbackThread::RunAndWait(std::vector<std::function<void()>> tasks) {
    if (tasks.empty()) return;
    if (IsCurrent()) {
        // Waiting here would block the one thread that empties the queue.
        for (auto& task : tasks) task();
        return;
    }
    std::unique_lock lock(mutex_);
    for (auto& task : tasks) queue_.push_back(std::move(task));
    queued_ += tasks.size();
    // With queued_ at 5 before the call, three tasks make the target 8; tasks added later don't
    // lengthen this wait.
    const uint64_t target = queued_;
    wake_.notify_one();
    done_.wait(lock, [&] { return finished_ >= target || stopping_; });
}

void CallbackThread::Loop() {
    {
        std::lock_guard lock(mutex_);  // the constructor has stored id_ once this is taken
    }
    pthread_setname_np(pthread_self(), "ws-ad-callbacks");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        task = nullptr;  // whatever it captured goes on this thread, before the caller resumes
        lock.lock();
        ++finished_;
        done_.notify_all();
    }
    done_.notify_all();
}

}  // namespace ws
