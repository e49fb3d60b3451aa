#include "app/app.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "game/register_game_types.h"
#include "platform/engine/backend.h"
#include "platform/engine/scene_files.h"
#include "platform/engine/world.h"
#include "platform/services/data_dir.h"
#include "platform/services/reachability.h"
#include "platform/services/sqlite_settings.h"
#include "platform/services/url_opener.h"

#ifndef WS_SOURCE_ASSETS_DIR
#define WS_SOURCE_ASSETS_DIR "assets"
#endif

namespace ws {

namespace {

// Steps the simulated clock and draws nothing: for --no-render runs until the backends land.
class SimulatedClockBackend final : public Backend {
public:
    bool Attach(World&, std::string*) override { return true; }
    double FrameSeconds() override { return 1.0 / 60.0; }
};

std::filesystem::path AssetsDir(const Options& o) {
    return o.assetsDir.empty() ? std::filesystem::path(WS_SOURCE_ASSETS_DIR) : std::filesystem::path(o.assetsDir);
}

int Validate(const std::filesystem::path& assets) {
    const std::vector<std::string> errors = ValidateAll(assets);
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) {
        std::fprintf(stderr, "validate: %zu error(s)\n", errors.size());
        return 1;
    }
    std::printf("validate: every scene and prefab under %s loads\n", assets.string().c_str());
    return 0;
}

// The first scene: --scene by name or build number, else the first in the build list.
std::string StartScene(const Options& o, const SceneManager& scenes, std::string* error) {
    const auto& list = scenes.loader()->BuildList();
    if (o.scene.empty()) {
        if (list.empty()) *error = "the build list is empty";
        return list.empty() ? std::string() : list.front();
    }
    int number = -1;
    const char* end = o.scene.data() + o.scene.size();
    if (auto [p, ec] = std::from_chars(o.scene.data(), end, number); ec == std::errc() && p == end) {
        if (number < 0 || number >= static_cast<int>(list.size())) {
            *error = "scene " + o.scene + " is not in the build list";
            return {};
        }
        return list[static_cast<size_t>(number)];
    }
    if (scenes.IndexOf(o.scene) < 0) *error = "scene \"" + o.scene + "\" is not in the build list";
    return o.scene;
}

}  // namespace

void RegisterAllTypes() {
    static const bool registered = [] {
        RegisterGameTypes();
        return true;
    }();
    (void)registered;
}

int RunApp(const Options& o) {
    RegisterAllTypes();
    const std::filesystem::path assets = AssetsDir(o);
    if (o.validate) return Validate(assets);

    World world(o.seed);
    auto stderrSink = std::make_shared<StderrSink>(LogLevel::Warning);
    world.log().AddSink(stderrSink);
    if (!o.logFile.empty()) {
        auto file = std::make_shared<FileSink>(o.logFile);
        if (!file->ok()) {
            std::fprintf(stderr, "wokstreet: cannot write the log file %s\n", o.logFile.c_str());
            return 2;
        }
        world.log().AddSink(file);
    }

    const std::filesystem::path dataDir = DataDir(o.dataDir);
    world.SetSettings(SqliteSettings::Open(dataDir, world.log()));
    if (o.offline) world.Provide<ReachabilityService>(std::make_shared<OfflineReachability>());
    else world.Provide<ReachabilityService>(std::make_shared<HostReachability>());
    world.Provide<UrlOpener>(std::make_shared<SystemUrlOpener>(world.log()));

    auto loader = std::make_unique<SceneFiles>(assets);
    if (!loader->buildListError().empty()) {
        std::fprintf(stderr, "wokstreet: %s\n", loader->buildListError().c_str());
        return 1;
    }
    world.scenes().SetLoader(std::move(loader));

    std::unique_ptr<Backend> backend = std::make_unique<SimulatedClockBackend>();
    std::string error;
    if (!backend->Attach(world, &error)) {
        std::fprintf(stderr, "wokstreet: %s\n", error.c_str());
        return 1;
    }

    const std::string first = StartScene(o, world.scenes(), &error);
    if (error.empty()) error = world.scenes().LoadNow(first);
    if (!error.empty()) {
        std::fprintf(stderr, "wokstreet: %s\n", error.c_str());
        return 1;
    }

    while (backend->Running() && !world.quitRequested()) {
        if (o.seconds && world.time().unscaledTime + 1e-9 >= *o.seconds) break;
        backend->BeginFrame(world);
        world.Frame(backend->FrameSeconds());
        backend->EndFrame(world);
    }
    return 0;
}

}  // namespace ws
