#include "platform/services/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ws {

namespace {

constexpr const char* kAppFolder = "wokstreet";

// The home folder from the password database, for a process started without HOME.
std::string HomeFromPasswd() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

}  // namespace

std::filesystem::path ResolveDataDir(const std::filesystem::path& override, const char* xdgDataHome,
                                     const char* home) {
    if (!override.empty()) return override;
    if (xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
        return std::filesystem::path(xdgDataHome) / kAppFolder;
    std::string homeDir = home && *home ? home : HomeFromPasswd();
    // With no home at all, a folder under the working directory beats failing to start.
    if (homeDir.empty()) return std::filesystem::path(".local/share") / kAppFolder;
    return std::filesystem::path(homeDir) / ".local/share" / kAppFolder;
}

std::filesystem::path DataDir(const std::filesystem::path& override) {
    return ResolveDataDir(override, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace ws
