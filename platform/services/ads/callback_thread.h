#pragma once
// The primary network's own thread: the simulation hands it callbacks to run and waits until
// they have run. Real networks call back on their threads whenever they like; waiting keeps a
// simulated run repeatable frame for frame while every callback still runs off the main thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ws {

class CallbackThread {
public:
    CallbackThread();
    ~CallbackThread();  // finishes the callback at hand and joins
    CallbackThread(const CallbackThread&) = delete;
    CallbackThread& operator=(const CallbackThread&) = delete;

    // Runs the tasks on the thread, in order, and returns once all have run. Called from the
    // thread itself (a callback that reaches back into the network), it runs them in place.
    void RunAndWait(std::vector<std::function<void()>> tasks);
    bool IsCurrent() const { return std::this_thread::get_id() == id_; }

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> queue_;
    uint64_t queued_ = 0;
    uint64_t finished_ = 0;
    bool stopping_ = false;
    std::thread::id id_;
    std::thread thread_;
};

}  // namespace ws
