#pragma once
// Timed sequences as C++20 coroutines:
//
//   Routine Pour() {
//       co_await WaitSeconds(0.5f);        // game time
//       co_await WaitRealSeconds(0.5f);    // real time, ignores the time scale
//       co_await NextFrame();
//       co_await Fill();                   // another Routine, run to its end
//       co_await world.tweens().Move(pan, to, 0.5f);  // a tween, to the step it completes on
//   }
//
// A Routine owns its coroutine frame. Started on a component it runs to its first wait at once
// and is then resumed by the world, after the delayed calls of each frame.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace ws {

// Signal: parked until the scheduler is told to wake the sequence (a tween it awaits completed).
enum class WaitKind : uint8_t { None, GameTime, RealTime, Frame, Until, Signal };

class Scheduler;
using RoutineId = uint64_t;

// Where a running sequence is parked; shared by every nested frame of one started sequence.
struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double seconds = 0;                 // GameTime/RealTime: how long, from the moment it parks
    std::function<bool()> until;        // Until: polled once a frame
    std::coroutine_handle<> leaf;       // the innermost frame to resume
    // Who runs the sequence, for awaitables that wake it themselves.
    Scheduler* scheduler = nullptr;
    RoutineId id = 0;
};

class Routine {
public:
    struct promise_type {
        RoutineWait* wait = nullptr;          // set when started or awaited
        std::coroutine_handle<> continuation; // the awaiting parent, if nested

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    if (p.wait) p.wait->leaf = p.continuation;
                    return p.continuation;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }

    // Starts or resumes the sequence until it parks or ends. Returns false once it has ended.
    bool Step(RoutineWait& wait);

    // Nested: `co_await child;` runs the child to its end before the parent goes on.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        auto& child = handle_.promise();
        child.wait = parent.promise().wait;
        child.continuation = parent;
        if (child.wait) child.wait->leaf = handle_;
        return handle_;
    }
    void await_resume() const noexcept {}

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

namespace detail {
struct ParkAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
        RoutineWait* w = h.promise().wait;
        if (!w) return;
        w->kind = kind;
        w->seconds = seconds;
        w->until = std::move(until);
        w->leaf = h;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::ParkAwaiter WaitSeconds(double seconds) { return {WaitKind::GameTime, seconds, {}}; }
inline detail::ParkAwaiter WaitRealSeconds(double seconds) { return {WaitKind::RealTime, seconds, {}}; }
inline detail::ParkAwaiter NextFrame() { return {WaitKind::Frame, 0, {}}; }
// Parks until `ready()` returns true; it is polled once a frame, on the main thread.
inline detail::ParkAwaiter WaitUntil(std::function<bool()> ready) {
    return {WaitKind::Until, 0, std::move(ready)};
}

}  // namespace ws
