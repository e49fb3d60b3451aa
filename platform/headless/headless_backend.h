#pragma once
// The headless backend: no window, a simulated clock that advances a fixed step each frame and
// never sleeps, and either SDL's software renderer drawing offscreen or no rendering at all
// (--no-render). Only the frames that are captured are drawn: --screenshot-at renders the first
// frame at or after each given game time, --screenshot the last frame (written by Finish).

#include <memory>
#include <string>

#include "platform/engine/backend.h"
#include "platform/render/renderer.h"
#include "platform/sdl/display_options.h"

namespace ws {

class RenderSystem;
class ImageCodec;

class HeadlessBackend : public Backend {
public:
    static std::unique_ptr<HeadlessBackend> Create(const DisplayOptions& options, std::string* error);
    ~HeadlessBackend() override;

    bool Attach(World& world, std::string* error) override;
    void EndFrame(World& world) override;
    double FrameSeconds() override { return options_.frameStep; }

    // Writes the --screenshot file from the last frame; call once when the run is over.
    // True when there was nothing to write or it was written.
    bool Finish(World& world, std::string* error = nullptr);

    // The renderer the world draws on: the offscreen one, or a recording one with --no-render.
    const std::shared_ptr<Renderer>& renderer() const { return renderer_; }
    bool rendering() const { return !options_.noRender; }
    // Draws every frame instead of only the captured ones (for runs that read the screen).
    void SetRenderEveryFrame(bool on);
    int screenshotsWritten() const { return written_; }

private:
    HeadlessBackend() = default;
    bool Capture(World& world, const std::string& file, std::string* error);

    DisplayOptions options_;
    std::shared_ptr<Renderer> renderer_;
    std::shared_ptr<ImageCodec> codec_;
    RenderSystem* renderSystem_ = nullptr;
    size_t nextShot_ = 0;  // into options_.screenshotsAt, sorted by time
    int written_ = 0;
    bool everyFrame_ = false;
};

}  // namespace ws
