/*
 * Starts a program with fork and execve, its output going to a file, and follows it until it has
 * been reaped. The empty or filled status_ is what the methods share: Running fills it when
 * waitpid collects the child, and Wait does so after killing at the deadline. Once it is filled
 * the system may give the pid to another process, so Kill and the destructor send no signal then.
 */
#include "tests/soak/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace ws::soak {

std::string ExitStatus::Describe() const {
    switch (kind) {
        case Kind::Exited:
            return "exit code " + std::to_string(code);
        case Kind::Signalled:
            return std::string("killed by signal ") + std::to_string(code) + " (" + strsignal(code) + ")";
        case Kind::TimedOut:
            return "still running at its time limit (killed)";
    }
    return "?";
}

std::optional<ChildProcess> ChildProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                                                const std::filesystem::path& output,
                                                const std::vector<std::string>& environment) {
    // Everything the child needs is made before the fork: after it only exec-safe calls.
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of `words`, so `words` must be complete before this and stay
    // unchanged until execve; env and envp pair up the same way.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // O_CLOEXEC closes this descriptor at execve, while the copies dup2 makes stay open for the
    // program.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return std::nullopt;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails, so a program that cannot be run shows up as exit code
        // 127 from Wait, not as nullopt from Start.
        _exit(127);
    }
    close(out);
    if (pid < 0) return std::nullopt;
    return ChildProcess(pid);
}

ChildProcess::~ChildProcess() {
    // A moved-from object holds -1, and kill(-1) would signal every process this one may signal.
    if (pid_ <= 0 || status_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
}

bool ChildProcess::Running() {
    if (status_) return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 at once while the child is still running.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    status_ = status;
    return false;
}

void ChildProcess::Kill() {
    if (!status_) kill(pid_, SIGKILL);
}

ExitStatus ChildProcess::Wait(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool timedOut = false;
    // Running is asked before the clock, so even Wait(0) gives the real status of a child that has
    // already ended.
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            status_ = status;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (timedOut) return {ExitStatus::Kind::TimedOut, SIGKILL};
    if (WIFSIGNALED(*status_)) return {ExitStatus::Kind::Signalled, WTERMSIG(*status_)};
    return {ExitStatus::Kind::Exited, WEXITSTATUS(*status_)};
}

}  // namespace ws::soak
