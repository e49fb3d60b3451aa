#pragma once
// What the app's frame loop needs of a backend (the SDL window or the headless one):
//
//   while (backend.Running() && !world.quitRequested()) {
//       backend.BeginFrame(world);             // window events -> input source, pause/resume
//       world.Frame(backend.FrameSeconds());   // the frame, rendering included (a System)
//       backend.EndFrame(world);               // present, screenshots
//   }

#include <string>

namespace ws {

class World;

class Backend {
public:
    virtual ~Backend() = default;
    // Installs the backend's systems and services into the world (renderer, audio, input source).
    virtual bool Attach(World& world, std::string* error) = 0;
    virtual void BeginFrame(World&) {}
    virtual void EndFrame(World&) {}
    // Real seconds since the previous frame; the headless backend answers a fixed step and never
    // sleeps.
    virtual double FrameSeconds() = 0;
    virtual bool Running() const { return true; }
};

}  // namespace ws
