/*
 * Runs the world without a window and writes PNG screenshots when asked. Create checks the options
 * and renderer parts, Attach hooks input and the render layer into a world, EndFrame takes the
 * timed shots that have come due, and Finish takes the last one. Both go through Capture, which
 * needs the render system that Attach stores.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>

#include "platform/engine/camera.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/world.h"
#include "platform/render/image_codec.h"
#include "platform/render/recording_renderer.h"

namespace ws {

std::unique_ptr<HeadlessBackend> HeadlessBackend::Create(const DisplayOptions& options, RenderParts parts,
                                                         std::string* error) {
    std::unique_ptr<HeadlessBackend> b(new HeadlessBackend());
    b->options_ = options;
    b->options_.headless = true;
    if (b->options_.frameStep <= 0) b->options_.frameStep = 1.0 / 60.0;
    // EndFrame walks the shots with one forward index, so they must be in time order; shots with
    // equal times keep the order given.
    std::stable_sort(b->options_.screenshotsAt.begin(), b->options_.screenshotsAt.end(),
                     [](const ScreenshotAt& a, const ScreenshotAt& c) { return a.seconds < c.seconds; });
    if (options.noRender) {
        if (!options.screenshot.empty() || !options.screenshotsAt.empty()) {
            if (error) *error = "--screenshot and --screenshot-at need rendering; drop --no-render";
            return nullptr;
        }
        // Textures still work (game code may make and read them); nothing is drawn.
        parts.renderer = std::make_shared<RecordingRenderer>(options.windowSize, false);
    } else if (!parts.renderer) {
        if (error) *error = "headless rendering needs an offscreen renderer; or run with --no-render";
        return nullptr;
    }
    b->parts_ = std::move(parts);
    return b;
}

HeadlessBackend::~HeadlessBackend() = default;

bool HeadlessBackend::Attach(World& world, std::string* /*error*/) {
    // Input comes from tests, replays and the automated player through the same source.
    InputState::Install(world);
    const PixelSize output = parts_.renderer->OutputSize();
    Camera::SetScreen(world, {output.width, output.height});
    renderSystem_ = &InstallRenderLayer(world, parts_, options_);
    // --no-render skips the render step outright; offscreen runs draw only what they capture.
    renderSystem_->SetFramesEnabled(everyFrame_ && !options_.noRender);
    return true;
}

// Works before or after Attach: without a render system the choice is only stored, and Attach
// applies it.
void HeadlessBackend::SetRenderEveryFrame(bool on) {
    everyFrame_ = on;
    if (renderSystem_) renderSystem_->SetFramesEnabled(on && !options_.noRender);
}

bool HeadlessBackend::Capture(World& world, const std::string& file, std::string* error) {
    if (!renderSystem_) return false;
    // With frames disabled nothing has drawn this moment yet, so it is drawn now; otherwise the
    // frame's own drawing is read back.
    if (!renderSystem_->framesEnabled()) renderSystem_->RenderNow(world);
    Image screen;
    std::string why = parts_.codec ? "" : "no image encoder";
    // Checked in this order so that a missing codec is never dereferenced. A failed ReadScreen
    // leaves why empty, so the message then gives no reason.
    if (!parts_.codec || !parts_.renderer->ReadScreen(screen) || !parts_.codec->SavePng(screen, file, &why)) {
        const std::string message = "cannot write the screenshot " + file + (why.empty() ? "" : ": " + why);
        world.log().Error(message);
        if (error) *error = message;
        return false;
    }
    ++written_;
    return true;
}

void HeadlessBackend::EndFrame(World& world) {
    const auto& shots = options_.screenshotsAt;
    // The 1e-9 tolerance lets a clock that rounds to just under 0.5 still take a shot due at 0.5
    // on this frame, not the next.
    while (nextShot_ < shots.size() && world.time().time + 1e-9 >= shots[nextShot_].seconds) {
        // Several shots due on the same frame show the same picture.
        Capture(world, shots[nextShot_].file, nullptr);
        // Advances even when Capture failed, so a failed shot is not tried again.
        ++nextShot_;
    }
}

bool HeadlessBackend::Finish(World& world, std::string* error) {
    if (options_.screenshot.empty()) return true;
    return Capture(world, options_.screenshot, error);
}

}  // namespace ws
