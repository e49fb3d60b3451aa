/*
 * Checks a web address, then hands it to an external program or just records it; both openers go
 * through Accept first. SystemUrlOpener::Open forks a watcher process, which forks the opener: one
 * pipe tells Open whether the exec worked before it returns, a second carries the exit code to a
 * thread running Watch. That thread posts a late failure to the main-thread queue and marks itself
 * done, and a later Open or the destructor joins it. Watcher processes still alive when their
 * thread gives up go into unreaped_, which the threads share under a mutex.
 */
#include "platform/services/url_opener.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace ws {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The characters an address may hold as they are (RFC 3986: unreserved, reserved and '%').
bool IsUrlChar(char c) {
    // strchr also matches the terminating NUL, so a NUL byte would pass here; IsOpenableUrl
    // rejects control characters before it asks.
    return IsAlpha(c) || IsDigit(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Setting bit 0x20 lowers ASCII letters ('H' 0x48 becomes 0x68) but also merges some
        // punctuation, so one side must be all letters, as the scheme names are.
        const char x = static_cast<char>(a[i] | 0x20), y = static_cast<char>(b[i] | 0x20);
        if (x != y) return false;
    }
    return true;
}

bool Refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

// host or [IPv6], then an optional :port.
bool IsValidHostPort(std::string_view authority, std::string* why) {
    std::string_view host = authority, port;
    bool hasPort = false;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return Refuse(why, "has an unclosed [ in its host");
        // For "[::1]:80" the bracket closes at 4, so the host is the 3 characters "::1", the rest
        // is ":80" and the port "80". Only the character set is checked, not the grouping of the
        // IPv6 address.
        host = authority.substr(1, close - 1);
        for (char c : host)
            if (!IsHex(c) && c != ':' && c != '.') return Refuse(why, "has a malformed IPv6 host");
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return Refuse(why, "has text after its IPv6 host");
            hasPort = true;
            port = rest.substr(1);
        }
    } else {
        // Splitting at the first colon leaves a second one in the port, where the digit check
        // refuses it: "a:80:90" gives the port "80:90".
        const size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            hasPort = true;
            port = authority.substr(colon + 1);
        }
        for (char c : host)
            if (!IsAlpha(c) && !IsDigit(c) && c != '-' && c != '.' && c != '_')
                return Refuse(why, std::string("has the character '") + c + "' in its host");
    }
    if (host.empty()) return Refuse(why, "has no host");
    if (hasPort) {
        // At most five digits also keeps strtol far from overflow; a colon with nothing after it
        // is refused too.
        if (port.empty() || port.size() > 5) return Refuse(why, "has a malformed port");
        for (char c : port)
            if (!IsDigit(c)) return Refuse(why, "has a malformed port");
        const long value = std::strtol(std::string(port).c_str(), nullptr, 10);
        if (value < 1 || value > 65535) return Refuse(why, "has a port out of range");
    }
    return true;
}

// The refused address as it may appear in the log: without a user name or password, on one line,
// and not endless.
std::string LoggableUrl(std::string_view url) {
    std::string text(url);
    const size_t start = text.find("://");
    if (start != std::string::npos) {
        const size_t hostStart = start + 3;
        const size_t end = text.find_first_of("/?#", hostStart);
        const size_t at = text.rfind('@', end == std::string::npos ? std::string::npos : end);
        if (at != std::string::npos && at >= hostStart) text.erase(hostStart, at + 1 - hostStart);
    }
    constexpr size_t kMaxLogged = 200;
    if (text.size() > kMaxLogged) text = text.substr(0, kMaxLogged) + "...";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

// The shared front of every opener: the trimmed address when it may be opened, else a warning.
bool Accept(std::string_view url, Log& log, std::string_view* accepted) {
    // On success `accepted` is a view into the caller's text, so it must be copied before that
    // text goes away; on refusal it is left untouched.
    std::string why;
    if (!IsOpenableUrl(url, &why)) {
        log.Warning("open url: refused \"" + LoggableUrl(TrimUrl(url)) + "\": " + why);
        return false;
    }
    *accepted = TrimUrl(url);
    return true;
}

// The program as execv needs it: a path as given, a bare name looked up on PATH.
std::string FindProgram(const std::string& name) {
    // A path is not checked here; if it cannot be run, the failed exec reports that to Open.
    if (name.find('/') != std::string::npos) return name;
    const char* env = std::getenv("PATH");
    const std::string_view path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    // The <= lets a trailing colon count as one last empty entry, which, like any empty entry,
    // means the current directory.
    while (begin <= path.size()) {
        size_t end = path.find(':', begin);
        if (end == std::string_view::npos) end = path.size();
        std::string dir(path.substr(begin, end - begin));
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat info {};
        // Directories usually have the execute bit as well, hence the test for a regular file.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        begin = end + 1;
    }
    return {};
}

// The children run only async-signal-safe calls between fork and exec: the game has threads.
[[noreturn]] void WriteErrnoAndExit(int fd, int code) {
    // errno is saved before write can change it. _exit then skips the exit handlers and stdio
    // buffers copied from the game, which must not run or be flushed twice.
    const int error = errno;
    [[maybe_unused]] const ssize_t n = write(fd, &error, sizeof error);
    _exit(code);
}

}  // namespace

std::string_view TrimUrl(std::string_view url) {
    while (!url.empty() && IsSpace(url.front())) url.remove_prefix(1);
    while (!url.empty() && IsSpace(url.back())) url.remove_suffix(1);
    return url;
}

bool IsOpenableUrl(std::string_view raw, std::string* why) {
    const std::string_view url = TrimUrl(raw);
    if (url.empty()) return Refuse(why, "is empty");
    for (size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return Refuse(why, "contains a space or a control character");
        if (byte >= 0x80) return Refuse(why, "contains a character outside ASCII (not percent-encoded)");
        if (!IsUrlChar(c)) return Refuse(why, std::string("contains the character '") + c + "'");
        // Both digits must lie inside the address: in "a%2" the '%' is at 1 and 1 + 2 reaches the
        // size 3, so it is refused before anything is read past the end.
        if (c == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2])))
            return Refuse(why, "has a malformed percent escape");
    }

    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return Refuse(why, "is not an absolute address (no scheme)");
    const std::string_view scheme = url.substr(0, colon);
    if (!EqualsIgnoreCase(scheme, "http") && !EqualsIgnoreCase(scheme, "https"))
        return Refuse(why, "has a scheme other than http or https");
    if (url.substr(colon + 1, 2) != "//") return Refuse(why, "has no host");

    const size_t hostStart = colon + 3;
    const size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
    const std::string_view authority = url.substr(hostStart, hostEnd - hostStart);
    // A user part lets "https://trusted.example@elsewhere.example" pass for the trusted host.
    if (authority.find('@') != std::string_view::npos) return Refuse(why, "contains a user name or password");
    return IsValidHostPort(authority, why);
}

SystemUrlOpener::SystemUrlOpener(Log& log, MainThreadQueue& mainThread, std::string opener)
    : log_(log), mainThread_(mainThread), opener_(std::move(opener)) {}

SystemUrlOpener::~SystemUrlOpener() {
    // The flag comes first so that each Watch loop leaves at its next check, after a poll of at
    // most 50 ms. The joins must finish before the members go, because the threads use them.
    stopping_ = true;
    for (Watcher& w : watchers_) w.thread.join();
}

bool SystemUrlOpener::Open(std::string_view url, std::function<void()> failedLater) {
    ReapFinishedWatchers();
    std::string_view accepted;
    if (!Accept(url, log_, &accepted)) return false;

    std::string program = FindProgram(opener_);
    if (program.empty()) {
        log_.Warning("open url: cannot open an address: " + opener_ + " is not on PATH");
        return false;
    }
    // The view need not end in a NUL, so execv gets a copy. The copy and argv are made before the
    // fork because the children must not allocate.
    std::string argument(accepted);
    char* argv[] = {program.data(), argument.data(), nullptr};
    sigset_t noSignals;
    sigemptyset(&noSignals);

    // The exec's outcome comes back through a pipe that closes on a successful exec; how the
    // opener ended comes back through the second, from the watcher process.
    int execFds[2], statusFds[2];
    if (pipe2(execFds, O_CLOEXEC) != 0) {
        log_.Warning(std::string("open url: cannot start ") + opener_ + ": " + std::strerror(errno));
        return false;
    }
    if (pipe2(statusFds, O_CLOEXEC) != 0) {
        log_.Warning(std::string("open url: cannot start ") + opener_ + ": " + std::strerror(errno));
        close(execFds[0]);
        close(execFds[1]);
        return false;
    }

    // The watcher process starts the opener, waits for it and writes its exit code.
    const pid_t watcher = fork();
    if (watcher == 0) {
        close(execFds[0]);
        close(statusFds[0]);
        signal(SIGCHLD, SIG_DFL);  // so that waitpid sees the opener whatever the game set
        signal(SIGPIPE, SIG_IGN);  // the game may have stopped listening
        const pid_t opener = fork();
        if (opener < 0) WriteErrnoAndExit(execFds[1], 1);
        if (opener == 0) {
            setsid();  // a Ctrl-C meant for the game does not reach the browser
            // The signal mask and ignored signals survive an exec, so both are put back to
            // defaults for the opener.
            sigprocmask(SIG_SETMASK, &noSignals, nullptr);
            signal(SIGPIPE, SIG_DFL);
            execv(program.c_str(), argv);
            WriteErrnoAndExit(execFds[1], 127);
        }
        // The game reads this pipe until every write end is closed; kept open here, it would hold
        // Open up until the opener ended.
        close(execFds[1]);
        int status = 0;
        while (waitpid(opener, &status, 0) < 0 && errno == EINTR) {
        }
        // An exit with 3 gives 3; a death by signal 9 gives 137, so it counts as a failure as
        // well.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        [[maybe_unused]] const ssize_t n = write(statusFds[1], &code, sizeof code);
        _exit(0);
    }
    // Saved now, since the closes below may overwrite errno.
    const int forkError = errno;
    close(execFds[1]);
    close(statusFds[1]);
    if (watcher < 0) {
        close(execFds[0]);
        close(statusFds[0]);
        log_.Warning(std::string("open url: cannot start ") + opener_ + ": " + std::strerror(forkError));
        return false;
    }

    int childError = 0;
    ssize_t n;
    // Blocks until the exec is decided: no bytes means the pipe closed on a successful exec, a
    // whole int is the errno of a failed exec or of the watcher's own fork.
    do n = read(execFds[0], &childError, sizeof childError);
    while (n < 0 && errno == EINTR);
    close(execFds[0]);
    if (n == static_cast<ssize_t>(sizeof childError)) {
        close(statusFds[0]);
        while (waitpid(watcher, nullptr, 0) < 0 && errno == EINTR) {
        }
        log_.Warning(std::string("open url: cannot start ") + opener_ + ": " + std::strerror(childError));
        return false;
    }
    // A list keeps its elements in place, so the reference given to the thread stays valid while
    // other watchers are added or erased.
    Watcher& w = watchers_.emplace_back();
    w.thread = std::thread(&SystemUrlOpener::Watch, this, std::ref(w), watcher, statusFds[0], std::move(failedLater));
    return true;
}

void SystemUrlOpener::ReapFinishedWatchers() {
    for (auto it = watchers_.begin(); it != watchers_.end();) {
        if (!it->done) {
            ++it;
            continue;
        }
        it->thread.join();
        it = watchers_.erase(it);
    }
    const std::lock_guard lock(unreapedMutex_);
    // waitpid gives 0 only while the process still runs; one reaped now, or one that can no longer
    // be waited for, leaves the list.
    std::erase_if(unreaped_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void SystemUrlOpener::Watch(Watcher& self, pid_t watcher, int statusFd, std::function<void()> failedLater) {
    // Set by a destructor so that every return marks the watcher done; otherwise it would stay in
    // the list until the opener is destroyed.
    struct MarkDone {
        std::atomic<bool>& done;
        ~MarkDone() { done = true; }
    } markDone{self.done};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kLateFailureSeconds));
    int code = 0;
    bool ended = false;
    // Polling in 50 ms slices keeps both stopping_ and the deadline in view; a timeout or an
    // interrupted poll just goes round again.
    while (!stopping_ && Clock::now() < deadline) {
        pollfd p{statusFd, POLLIN, 0};
        const int ready = poll(&p, 1, 50);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        ssize_t n;
        do n = read(statusFd, &code, sizeof code);
        while (n < 0 && errno == EINTR);
        // A pipe that closes without a whole int means the watcher died before reporting, which is
        // not taken as a failure of the opener.
        ended = n == static_cast<ssize_t>(sizeof code);
        break;
    }
    // Closing our end lets a watcher that outlives the deadline finish once its opener does; the
    // next Open reaps it, or the system once the game has gone.
    close(statusFd);
    // Having written its code, the watcher exits at once, so this wait is short. Otherwise it is
    // only polled, and kept for later if still running.
    if (ended) {
        while (waitpid(watcher, nullptr, 0) < 0 && errno == EINTR) {
        }
    } else if (waitpid(watcher, nullptr, WNOHANG) == 0) {
        const std::lock_guard lock(unreapedMutex_);
        unreaped_.push_back(watcher);
    }
    if (!ended || code == 0 || stopping_) return;
    const std::string line = "open url: " + opener_ + " could not open the address (exit code " + std::to_string(code) + ")";
    // The task captures the log and not this object, so it may run after the opener is gone, but
    // the log must still exist then.
    mainThread_.Post([&log = log_, line, failedLater = std::move(failedLater)] {
        log.Warning(line);
        if (failedLater) failedLater();
    });
}

bool RecordingUrlOpener::Open(std::string_view url, std::function<void()>) {
    std::string_view accepted;
    if (!Accept(url, log_, &accepted)) return false;
    // Stores a copy, as `accepted` only points into the caller's text; the failure callback is
    // ignored because nothing is started that could fail.
    opened_.emplace_back(accepted);
    return true;
}

}  // namespace ws
