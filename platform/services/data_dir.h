#pragma once
// Where the game keeps the user's files (the stored settings, the event store, logs).

#include <filesystem>

namespace ws {

// The override (the app's --data-dir) when given; else $XDG_DATA_HOME/wokstreet; else
// ~/.local/share/wokstreet. The folder is not created here.
std::filesystem::path DataDir(const std::filesystem::path& override = {});

// The same rule over given values rather than the environment. An XDG_DATA_HOME that is empty or
// relative is ignored, as the XDG base directory rules ask; null means unset.
std::filesystem::path ResolveDataDir(const std::filesystem::path& override, const char* xdgDataHome,
                                     const char* home);

}  // namespace ws
