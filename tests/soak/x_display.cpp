/*
 * Settles which X display to use. A non-empty $DISPLAY is taken as it is, with no process started;
 * otherwise Open looks for Xvfb on the PATH, starts it and polls its output file until the display
 * number appears. The reason is written to why only on failure.
 */
#include "tests/soak/x_display.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace ws::soak {

namespace {

std::filesystem::path FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        // Empty PATH entries are skipped; the first executable match wins, and an empty path means
        // none was found.
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

std::optional<XDisplay> XDisplay::Open(const std::filesystem::path& scratch, std::string* why) {
    XDisplay display;
    if (const char* own = std::getenv("DISPLAY"); own && *own) {
        display.name_ = own;
        return display;
    }
    const std::filesystem::path xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) {
        *why = "no display ($DISPLAY is not set) and no Xvfb to start one (scripts/install-deps.sh installs xvfb)";
        return std::nullopt;
    }
    // Xvfb picks a free display and writes its number to the descriptor given: its output here.
    const std::filesystem::path output = scratch / "xvfb.log";
    std::optional<ChildProcess> server =
        ChildProcess::Start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, output);
    if (!server) {
        *why = "cannot start " + xvfb.string();
        return std::nullopt;
    }
    // Copies of an XDisplay share this one server process.
    display.server_ = std::make_shared<ChildProcess>(std::move(*server));
    // At most 1000 tries 10 ms apart, about ten seconds, and fewer if the server exits early.
    for (int i = 0; i < 1000 && display.server_->Running(); ++i) {
        // Its warnings share the file: the number is a whole line of digits alone.
        std::ifstream in(output);
        // Reaching end of file means the line has no newline yet, so a half-written "9" of "99" is
        // left for the next try.
        for (std::string line; std::getline(in, line) && !in.eof();) {
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
                display.name_ = ":" + line;
                return display;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *why = "Xvfb did not start (see " + output.string() + ")";
    return std::nullopt;
}

}  // namespace ws::soak
