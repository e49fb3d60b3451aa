#include "app/asset_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "tests/support/test_world.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// A prefix with the installed binary, and a source tree, either of which may hold the game.
struct Layout {
    const char* name;
    bool given;            // --assets names a folder
    bool installedScenes;  // <prefix>/share/wokstreet/scenes exists
    bool installedFolder;  // <prefix>/share/wokstreet exists, with or without scenes
    bool sourceScenes;     // the source assets hold scenes
    const char* expected;  // "given", "installed", "source" or "" for none
};

TEST(AssetPaths, ChoosesInOrderGivenThenInstalledThenSource) {
    const Layout layouts[] = {
        {"everything there: the player's folder wins", true, true, true, true, "given"},
        {"a given folder wins even without scenes", true, false, false, false, "given"},
        {"installed beside the binary beats the source", false, true, true, true, "installed"},
        {"an installed folder without scenes is passed over", false, false, true, true, "source"},
        {"run from the build tree", false, false, false, true, "source"},
        {"nothing anywhere", false, false, false, false, ""},
    };
    for (const Layout& l : layouts) {
        test::TempDir tmp;
        const fs::path prefix = tmp.path() / "prefix";
        fs::create_directories(prefix / "bin");
        std::ofstream(prefix / "bin" / "wokstreet") << "binary";
        const fs::path installed = prefix / "share" / "wokstreet";
        if (l.installedFolder) fs::create_directories(installed);
        if (l.installedScenes) fs::create_directories(installed / "scenes");
        const fs::path source = tmp.path() / "src" / "assets";
        if (l.sourceScenes) fs::create_directories(source / "scenes");
        const fs::path given = tmp.path() / "mine";
        if (l.given) fs::create_directories(given);

        const std::map<std::string, fs::path> named = {
            {"given", given}, {"installed", installed}, {"source", source}, {"", {}}};
        const fs::path chosen =
            ChooseAssetsDir({l.given ? given : fs::path(), prefix / "bin" / "wokstreet", source});
        EXPECT_EQ(chosen, named.at(l.expected)) << l.name;
    }
}

// The folder comes back without "bin/.." in it, as messages and --validate show it.
TEST(AssetPaths, NamesTheInstalledFolderPlainly) {
    test::TempDir tmp;
    fs::create_directories(tmp.path() / "usr" / "bin");
    fs::create_directories(tmp.path() / "usr" / "share" / "wokstreet" / "scenes");
    const fs::path exe = tmp.path() / "usr" / "bin" / "." / "wokstreet";
    EXPECT_EQ(ChooseAssetsDir({{}, exe, {}}), tmp.path() / "usr" / "share" / "wokstreet");
}

}  // namespace
}  // namespace ws
