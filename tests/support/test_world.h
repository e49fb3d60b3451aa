#pragma once
// A world for tests: seeded, with a captured log and a temporary data folder, stepped on a
// simulated clock. Every test world starts with clean class-wide state.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace ws::test {

class TestWorld {
public:
    explicit TestWorld(uint64_t seed = 1);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    World& world() { return *world_; }
    World* operator->() { return world_.get(); }

    // Runs frames of `frameSeconds` real time until `seconds` more have passed on the real clock.
    void Step(double seconds, double frameSeconds = kFrame);
    void Frames(int count, double frameSeconds = kFrame);
    GameObject& Create(std::string name, GameObject* parent = nullptr);
    // Writes a scene file into the world's own assets folder (prefabs and animation clips come
    // from the game's assets), adds it to the build list and loads it at once. Returns the load
    // error, or empty.
    std::string LoadSceneJson(const std::string& name, const std::string& json);
    // Loads a scene of the game's own assets at once. Returns the load error, or empty.
    std::string LoadGameScene(const std::string& name);

    CaptureSink& log() { return *log_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    static constexpr double kFrame = 1.0 / 60.0;

private:
    std::filesystem::path dataDir_;
    std::vector<std::string> sceneNames_;
    std::shared_ptr<CaptureSink> log_;
    std::unique_ptr<World> world_;
};

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs `body` in a forked child and returns its wait status; the child never returns to gtest
// (for tests of what survives a killed process).
int RunInChild(const std::function<void()>& body);

}  // namespace ws::test
