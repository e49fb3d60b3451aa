#pragma once
// Child processes for the soak: the game (or this program) started as a player would start it,
// waited for with a limit of wall-clock time and killable.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ws::soak {

struct ExitStatus {
    enum class Kind { Exited, Signalled, TimedOut } kind = Kind::Exited;
    int code = 0;  // exit code, or signal number
    std::string Describe() const;
    bool Ok() const { return kind == Kind::Exited && code == 0; }
};

class ChildProcess {
public:
    // Starts `program` with `args`; its output goes to `output` (stdout and stderr both), and
    // `environment` entries ("NAME=value") are added to this process's own.
    static std::optional<ChildProcess> Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                                             const std::filesystem::path& output,
                                             const std::vector<std::string>& environment = {});

    ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();  // a child still running is killed and reaped

    // Waits at most `seconds` of wall-clock time; a child still running then is killed.
    ExitStatus Wait(double seconds);
    // True while it runs (reaps it once it has ended; Wait then answers at once).
    bool Running();
    void Kill();  // SIGKILL, then reaped by Wait

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_;
    std::optional<int> status_;
};

}  // namespace ws::soak
