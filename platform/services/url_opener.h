#pragma once
// Opening an address with the system, and the check every opener applies first.
//
// Only absolute http and https addresses with a host are opened: links come from scene data and
// from replies of outside servers, so anything else (file:, javascript:, a command line) is
// refused with a warning that says why.

#include <sys/types.h>

#include <atomic>
#include <list>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/services.h"

namespace ws {

// The address without surrounding spaces, tabs and line ends.
std::string_view TrimUrl(std::string_view url);

// True for a well-formed absolute http:// or https:// address (scheme in any case) once trimmed:
// a host, an optional numeric port, no user name or password, and only the characters an address
// may hold (no spaces or control characters; others percent-encoded). Otherwise false, with the
// reason in `why` when given; the reason never quotes the address.
bool IsOpenableUrl(std::string_view url, std::string* why = nullptr);

// Hands accepted addresses to the desktop's opener (xdg-open) as one argument, without a shell.
// Open returns once the opener has started. The opener runs outside the game's process group; a
// small watcher process waits for it and tells a watcher thread how it ended, so an opener that
// finds no browser (exits with a failure within kLateFailureSeconds) reaches `failedLater`.
class SystemUrlOpener : public UrlOpener {
public:
    static constexpr double kLateFailureSeconds = 10;

    // `opener` is a program name looked up on PATH, or a path; tests point it at a harmless one.
    // `failedLater` runs through `mainThread`.
    SystemUrlOpener(Log& log, MainThreadQueue& mainThread, std::string opener = "xdg-open");
    ~SystemUrlOpener() override;  // stops watching; an opener still running is left to run
    SystemUrlOpener(const SystemUrlOpener&) = delete;
    SystemUrlOpener& operator=(const SystemUrlOpener&) = delete;

    using UrlOpener::Open;
    bool Open(std::string_view url, std::function<void()> failedLater) override;

private:
    struct Watcher {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void Watch(Watcher& self, pid_t watcher, int statusFd, std::function<void()> failedLater);
    void ReapFinishedWatchers();

    Log& log_;
    MainThreadQueue& mainThread_;
    std::string opener_;
    std::atomic<bool> stopping_{false};
    std::list<Watcher> watchers_;  // main thread only
    std::mutex unreapedMutex_;
    std::vector<pid_t> unreaped_;  // watchers whose opener outlived the deadline
};

// For tests and headless runs: records the addresses it accepts (trimmed) and opens nothing.
class RecordingUrlOpener : public UrlOpener {
public:
    explicit RecordingUrlOpener(Log& log) : log_(log) {}
    using UrlOpener::Open;
    bool Open(std::string_view url, std::function<void()> failedLater) override;
    const std::vector<std::string>& opened() const { return opened_; }

private:
    Log& log_;
    std::vector<std::string> opened_;
};

}  // namespace ws
