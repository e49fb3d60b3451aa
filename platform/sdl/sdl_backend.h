#pragma once
// The windowed backend: a resizable, high-DPI aware SDL window (1280x720 unless told otherwise,
// F11 toggles full screen) with an accelerated, vsynced SDL_Renderer, or a software one where
// acceleration is missing; frames are paced to the display either way. Each frame it reads SDL's
// events into the input model, pauses the app while the window is minimised or hidden (the
// "window" reason), keeps the screen awake on request, and presents.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/backend.h"
#include "platform/render/display_options.h"
#include "platform/sdl/frame_log.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_renderer.h"

namespace ws {

class RenderSystem;
class InputSource;

class SdlBackend : public Backend {
public:
    // Null, with the reason, when no window can be opened (no display).
    static std::unique_ptr<SdlBackend> Create(const DisplayOptions& options, std::string* error);
    ~SdlBackend() override;

    bool Attach(World& world, std::string* error) override;
    void BeginFrame(World& world) override;
    void EndFrame(World& world) override;
    double FrameSeconds() override;
    bool Running() const override { return running_; }

    SdlRenderer& renderer() { return *renderer_; }
    bool software() const { return software_; }
    // What this frame's events said, after BeginFrame.
    const FrameEvents& events() const { return events_; }

private:
    SdlBackend() = default;
    void ToggleFullscreen();

    DisplayOptions options_;
    std::shared_ptr<SdlRenderer> renderer_;
    RenderSystem* renderSystem_ = nullptr;
    InputSource* input_ = nullptr;  // the world's, set by Attach
    FrameEvents events_;
    std::unique_ptr<FramePacer> pacer_;  // null when the frames may run flat out (--fast)
    FrameLog frameLog_;
    uint64_t lastCounter_ = 0;
    bool running_ = true;
    bool software_ = false;
    bool keepingAwake_ = false;
    bool exposed_ = true;  // the whole picture is to be shown at the next present
};

}  // namespace ws
