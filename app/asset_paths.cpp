#include "app/asset_paths.h"

#include <system_error>

#include "platform/render/display_options.h"

#ifndef WS_SOURCE_ASSETS_DIR
#define WS_SOURCE_ASSETS_DIR "assets"
#endif

namespace ws {

namespace {

bool HoldsScenes(const std::filesystem::path& dir) {
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_directory(dir / "scenes", ec);
}

}  // namespace

std::filesystem::path ChooseAssetsDir(const AssetSearch& search) {
    // What the player asks for wins, even when it turns out not to hold a game: --validate
    // then says what is wrong with that folder rather than quietly checking another.
    if (!search.given.empty()) return search.given;
    if (!search.executable.empty()) {
        const std::filesystem::path installed =
            (search.executable.parent_path() / ".." / "share" / "wokstreet").lexically_normal();
        if (HoldsScenes(installed)) return installed;
    }
    if (HoldsScenes(search.source)) return search.source;
    return {};
}

std::filesystem::path AssetsDir(const std::filesystem::path& given) {
    std::error_code ec;
    // The link names the real file, so a symlink to the binary still finds its own prefix.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path dir =
        ChooseAssetsDir({given, ec ? std::filesystem::path() : executable, WS_SOURCE_ASSETS_DIR});
    return dir.empty() ? FindAssetsDir() : dir;
}

}  // namespace ws
