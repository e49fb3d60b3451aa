#pragma once
// The headless backend: no window, a simulated clock that advances a fixed step each frame and
// never sleeps, and either an offscreen renderer or no rendering at all (--no-render, where a
// recording renderer keeps textures working). Only the frames that are captured are drawn:
// --screenshot-at renders the first frame at or after each given game time, --screenshot the last
// frame (written by Finish).
//
// It knows no SDL: the offscreen renderer and the decoders come from whoever starts it (the app
// gives it SDL's software renderer and decoders); a run without rendering needs none of them.

#include <memory>
#include <string>

#include "platform/engine/backend.h"
#include "platform/render/display_options.h"
#include "platform/render/render_layer.h"

namespace ws {

class RenderSystem;

class HeadlessBackend : public Backend {
public:
    // `parts.renderer` is the offscreen renderer; --no-render draws with none. Null, with the
    // reason, when screenshots are asked for without rendering or there is nothing to draw on.
    static std::unique_ptr<HeadlessBackend> Create(const DisplayOptions& options, RenderParts parts,
                                                   std::string* error);
    ~HeadlessBackend() override;

    bool Attach(World& world, std::string* error) override;
    void EndFrame(World& world) override;
    double FrameSeconds() override { return options_.frameStep; }

    // Writes the --screenshot file from the last frame; call once when the run is over.
    // True when there was nothing to write or it was written.
    bool Finish(World& world, std::string* error = nullptr);

    // The renderer the world draws on: the offscreen one, or a recording one with --no-render.
    const std::shared_ptr<Renderer>& renderer() const { return parts_.renderer; }
    bool rendering() const { return !options_.noRender; }
    // Draws every frame instead of only the captured ones (for runs that read the screen).
    void SetRenderEveryFrame(bool on);
    int screenshotsWritten() const { return written_; }

private:
    HeadlessBackend() = default;
    bool Capture(World& world, const std::string& file, std::string* error);

    DisplayOptions options_;
    RenderParts parts_;
    RenderSystem* renderSystem_ = nullptr;
    size_t nextShot_ = 0;  // into options_.screenshotsAt, sorted by time
    int written_ = 0;
    bool everyFrame_ = false;
};

}  // namespace ws
