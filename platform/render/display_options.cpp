/*
 * Finds the assets folder: a WOKSTREET_ASSETS that is not empty wins without being checked, then
 * comes a search upward from the executable, then the working directory.
 */
#include "platform/render/display_options.h"

#include <cstdlib>
#include <system_error>

namespace ws {

std::filesystem::path FindAssetsDir() {
    if (const char* env = std::getenv("WOKSTREET_ASSETS"); env && *env) return env;
    std::error_code ec;
    auto looksRight = [&](const std::filesystem::path& p) {
        return std::filesystem::is_directory(p / "scenes", ec) || std::filesystem::is_directory(p / "sprites", ec);
    };
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The root's parent is the root itself, so the walk must stop there or it would never end.
        for (std::filesystem::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (looksRight(dir / "assets")) return dir / "assets";
            if (dir == dir.root_path()) break;
        }
    }
    return std::filesystem::current_path(ec) / "assets";
}

}  // namespace ws
