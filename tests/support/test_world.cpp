/*
 * Builds a World for a test around a temporary folder and a log sink, and steps it by hand. Scenes
 * come either from JSON written into that folder or from the game's own assets; both ways install
 * a loader and then load at once. The folder is removed after the world is destroyed. TempDir and
 * RunInChild work without a world.
 */
#include "tests/support/test_world.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "game/register_game_types.h"
#include "platform/engine/scene_files.h"

#ifndef WS_SOURCE_ASSETS_DIR
#error "tests need WS_SOURCE_ASSETS_DIR, the game's assets folder"
#endif

namespace ws::test {

namespace {
std::filesystem::path MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wokstreet-test-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}
}  // namespace

int RunInChild(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TempDir::TempDir() : path_(MakeTempDir()) {}
TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

TestWorld::TestWorld(uint64_t seed)
    : dataDir_(MakeTempDir()), log_(std::make_shared<CaptureSink>()), world_((RegisterAllTypes(), std::make_unique<World>(seed))) {
    world_->log().AddSink(log_);
}

TestWorld::~TestWorld() {
    world_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

void TestWorld::Step(double seconds, double frameSeconds) {
    // Rounded because the quotient can fall just under a whole number, and truncating would lose a
    // frame. At 1/60 a step of 0.5 s is 30 frames.
    const int frames = static_cast<int>(std::llround(seconds / frameSeconds));
    Frames(frames, frameSeconds);
}

void TestWorld::Frames(int count, double frameSeconds) {
    for (int i = 0; i < count; ++i) world_->Frame(frameSeconds);
}

// The shared folders are linked once; symlink_status looks at the link itself, so a second call
// does not try to create it again.
std::string TestWorld::LoadSceneJson(const std::string& name, const std::string& json) {
    namespace fs = std::filesystem;
    const fs::path assets = dataDir_ / "assets";
    fs::create_directories(assets / "scenes");
    // The game's prefabs, and the clips their animators play.
    for (const char* shared : {"prefabs", "animations"})
        if (!fs::exists(fs::symlink_status(assets / shared)))
            fs::create_directory_symlink(fs::path(WS_SOURCE_ASSETS_DIR) / shared, assets / shared);
    std::ofstream(assets / "scenes" / (name + ".json")) << json;
    // Loading a name again overwrites its JSON but lists it once in build.json.
    if (std::find(sceneNames_.begin(), sceneNames_.end(), name) == sceneNames_.end()) sceneNames_.push_back(name);
    std::string list = "[";
    for (size_t i = 0; i < sceneNames_.size(); ++i) list += (i ? ", \"" : "\"") + sceneNames_[i] + "\"";
    std::ofstream(assets / "scenes" / "build.json") << list << "]";
    world_->scenes().SetLoader(std::make_unique<SceneFiles>(assets));
    return world_->scenes().LoadNow(name);
}

std::string TestWorld::LoadGameScene(const std::string& name) {
    // This replaces the loader LoadSceneJson set; the next LoadSceneJson call puts its own back.
    world_->scenes().SetLoader(std::make_unique<SceneFiles>(WS_SOURCE_ASSETS_DIR));
    return world_->scenes().LoadNow(name);
}

GameObject& TestWorld::Create(std::string name, GameObject* parent) {
    return world_->CreateObject(std::move(name), parent ? &parent->transform() : nullptr);
}

}  // namespace ws::test
