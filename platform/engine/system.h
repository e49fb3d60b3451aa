#pragma once
// A runtime system plugged into the frame: input, contacts, pointer routing, rendering. Each
// phase is called at its place in World::Frame; a system overrides the phases it takes part in.

#include <string_view>

namespace ws {

class World;

class System {
public:
    virtual ~System() = default;
    virtual void ReadInput(World&) {}    // step 2
    virtual void FixedStep(World&) {}    // step 4, once per fixed step
    virtual void RoutePointer(World&) {} // step 5
    virtual void LateFrame(World&) {}    // after deferred destruction and scene loads
    virtual void Render(World&) {}       // step 10
    virtual void OnSceneLoaded(World&) {}
    // A scene that will be loaded soon (see SceneManager::Prefetch): get ready for it.
    virtual void OnScenePrefetch(World&, std::string_view /*scene*/) {}
    virtual void OnAppPause(World&, bool /*paused*/) {}  // after the components' OnAppPause
};

}  // namespace ws
