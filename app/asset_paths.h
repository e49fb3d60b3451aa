#pragma once
// Where the game's assets are, for a build run from its tree and for an installed copy alike.

#include <filesystem>

namespace ws {

struct AssetSearch {
    std::filesystem::path given;       // --assets; empty when not given
    std::filesystem::path executable;  // this program's own file
    std::filesystem::path source;      // the assets folder this build was made from
};

// The folder --assets names, when given; else share/wokstreet beside the installed executable
// (<prefix>/bin/../share/wokstreet); else the source folder. A candidate counts only when it
// holds scenes/. Empty when nothing does.
std::filesystem::path ChooseAssetsDir(const AssetSearch& search);

// The same choice for this process, with the runtime's own search (its environment variable,
// an assets folder above the executable, ./assets) when no candidate holds scenes.
std::filesystem::path AssetsDir(const std::filesystem::path& given);

}  // namespace ws
