#pragma once
// Opening an address with the system, and the check every opener applies first.
//
// Only absolute http and https addresses with a host are opened: links come from scene data and
// from replies of outside servers, so anything else (file:, javascript:, a command line) is
// refused with a warning that says why.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/log.h"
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
// Open returns once the opener has started; it is not waited for, and leaves no zombie.
class SystemUrlOpener : public UrlOpener {
public:
    // `opener` is a program name looked up on PATH, or a path; tests point it at a harmless one.
    explicit SystemUrlOpener(Log& log, std::string opener = "xdg-open");
    bool Open(std::string_view url) override;

private:
    Log& log_;
    std::string opener_;
};

// For tests and headless runs: records the addresses it accepts (trimmed) and opens nothing.
class RecordingUrlOpener : public UrlOpener {
public:
    explicit RecordingUrlOpener(Log& log) : log_(log) {}
    bool Open(std::string_view url) override;
    const std::vector<std::string>& opened() const { return opened_; }

private:
    Log& log_;
    std::vector<std::string> opened_;
};

}  // namespace ws
