#pragma once
// Actions posted from any thread, run on the main thread at the start of the next frame, in the
// order they were posted.

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ws {

class MainThreadQueue {
public:
    MainThreadQueue() : owner_(std::this_thread::get_id()) {}
    void Post(std::function<void()> action);
    // Runs what was posted before the call; actions posted meanwhile wait for the next drain.
    void Drain();
    bool IsMainThread() const { return std::this_thread::get_id() == owner_; }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
    std::thread::id owner_;
};

}  // namespace ws
