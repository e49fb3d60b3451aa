#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include "platform/engine/camera.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/world.h"
#include "platform/sdl/render_setup.h"
#include "platform/sdl/renderer_choice.h"

namespace ws {

namespace {

// Seconds between refreshes of the display the window is on; 60 Hz where it does not say.
double DisplayPeriod(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60;
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(const DisplayOptions& options, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->options_ = options;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // only while the game asks, it stays awake
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");       // dropped by id; kept so the mouse path is uniform
    // A software renderer draws into the window's own framebuffer; SDL would otherwise put a GL
    // texture behind it, loading a GL driver to copy pixels the CPU has already drawn.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("no display");

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto device = std::make_shared<SdlDevice>();
    // The device ends the video subsystem once the last texture made on it is gone.
    device->ownsVideo = true;
    device->window = SDL_CreateWindow("Wok Street", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.windowSize.width, options.windowSize.height, flags);
    if (!device->window) return fail("cannot open a window");
    device->ownsWindow = true;
    device->renderer = MakeWindowRenderer(device->window, options.vsync, options.dataDir, b->software_);
    if (!device->renderer) return fail("cannot make a renderer");
    b->renderer_ = std::make_shared<SdlRenderer>(std::move(device));
    b->renderer_->KeepFrames();  // frames draw only what changed, and present nothing when nothing did
    if (options.vsync) b->pacer_ = std::make_unique<FramePacer>(DisplayPeriod(b->renderer_->device()->window));
    if (!options.frameLog.empty()) {
        std::string why;
        const double period = b->pacer_ ? b->pacer_->periodSeconds() : DisplayPeriod(b->renderer_->device()->window);
        if (!b->frameLog_.Open(options.frameLog, period, &why)) {
            if (error) *error = why;
            return nullptr;
        }
    }
    SDL_EnableScreenSaver();
    return b;
}

SdlBackend::~SdlBackend() {
    if (keepingAwake_) SDL_EnableScreenSaver();
    renderer_.reset();  // textures still held elsewhere keep the device, and the video subsystem, alive
}

bool SdlBackend::Attach(World& world, std::string* /*error*/) {
    input_ = &InputState::Install(world).source();
    const PixelSize output = renderer_->OutputSize();
    Camera::SetScreen(world, {output.width, output.height});
    renderSystem_ = &InstallRenderLayer(world, SdlRenderParts(renderer_), options_);
    // A frame waits a little for pictures that are still being made, and a new scene keeps the
    // old picture up a moment rather than show itself half drawn: no frame is long either way.
    renderSystem_->SetPictureWait(std::chrono::milliseconds(20), std::chrono::milliseconds(100));
    if (software_) world.log().Warning("drawing in software: no accelerated renderer, or one that draws on the CPU too");
    return true;
}

void SdlBackend::ToggleFullscreen() {
    SDL_Window* w = renderer_->device()->window;
    const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlBackend::BeginFrame(World& world) {
    frameLog_.FrameBegins();
    events_.Clear();
    SDL_Window* w = renderer_->device()->window;
    int pw = 0, ph = 0;
    SDL_GetWindowSize(w, &pw, &ph);
    const PixelSize output = renderer_->OutputSize();
    SDL_Event e;
    while (SDL_PollEvent(&e)) TranslateEvent(e, {pw, ph}, output, events_);
    renderer_->FollowWindowSize();
    exposed_ = exposed_ || events_.exposed;
    if (events_.quit) running_ = false;
    if (events_.toggleFullscreen) ToggleFullscreen();
    for (const RawInput& r : events_.input) input_->Push(r);
    Camera::SetScreen(world, {output.width, output.height});
    if (events_.paused) world.SetAppPaused(*events_.paused, "window");
    if (world.keepScreenAwake() != keepingAwake_) {
        keepingAwake_ = world.keepScreenAwake();
        if (keepingAwake_) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
}

void SdlBackend::EndFrame(World& world) {
    SDL_RenderFlush(renderer_->sdl());  // the drawing is done before any wait, not after it
    frameLog_.WorkDone();
    if (pacer_) pacer_->BeforePresent();
    const bool presented = renderer_->Present(exposed_);
    exposed_ = false;
    if (pacer_) pacer_->AfterPresent(presented);
    frameLog_.FrameEnds(world, renderer_->device()->textureBytes, presented);
}

double SdlBackend::FrameSeconds() {
    const uint64_t now = SDL_GetPerformanceCounter();
    const double dt = lastCounter_ ? static_cast<double>(now - lastCounter_) / SDL_GetPerformanceFrequency() : 1.0 / 60;
    lastCounter_ = now;
    return dt;
}

}  // namespace ws
