#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include "platform/engine/camera.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/world.h"
#include "platform/sdl/render_setup.h"

namespace ws {

std::unique_ptr<SdlBackend> SdlBackend::Create(const DisplayOptions& options, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->options_ = options;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // only while the game asks, it stays awake
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");       // dropped by id; kept so the mouse path is uniform
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("no display");
    b->videoStarted_ = true;

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto device = std::make_shared<SdlDevice>();
    device->window = SDL_CreateWindow("Wok Street", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.windowSize.width, options.windowSize.height, flags);
    if (!device->window) return fail("cannot open a window");
    device->ownsWindow = true;
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    device->renderer = SDL_CreateRenderer(device->window, -1, rflags);
    if (!device->renderer) {
        device->renderer = SDL_CreateRenderer(device->window, -1, SDL_RENDERER_SOFTWARE);
        b->software_ = true;
    }
    if (!device->renderer) return fail("cannot make a renderer");
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(device->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) b->software_ = true;
    b->renderer_ = std::make_shared<SdlRenderer>(std::move(device));
    SDL_EnableScreenSaver();
    return b;
}

SdlBackend::~SdlBackend() {
    if (keepingAwake_) SDL_EnableScreenSaver();
    renderer_.reset();  // textures still held elsewhere keep the device alive
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlBackend::Attach(World& world, std::string* /*error*/) {
    input_ = &InputState::Install(world).source();
    const PixelSize output = renderer_->OutputSize();
    Camera::SetScreen(world, {output.width, output.height});
    renderSystem_ = &InstallRenderLayer(world, SdlRenderParts(renderer_), options_);
    if (software_) world.log().Warning("no accelerated renderer: drawing in software");
    return true;
}

void SdlBackend::ToggleFullscreen() {
    SDL_Window* w = renderer_->device()->window;
    const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlBackend::BeginFrame(World& world) {
    events_.Clear();
    SDL_Window* w = renderer_->device()->window;
    int pw = 0, ph = 0;
    SDL_GetWindowSize(w, &pw, &ph);
    const PixelSize output = renderer_->OutputSize();
    SDL_Event e;
    while (SDL_PollEvent(&e)) TranslateEvent(e, {pw, ph}, output, events_);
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

void SdlBackend::EndFrame(World& /*world*/) { SDL_RenderPresent(renderer_->sdl()); }

double SdlBackend::FrameSeconds() {
    const uint64_t now = SDL_GetPerformanceCounter();
    const double dt = lastCounter_ ? static_cast<double>(now - lastCounter_) / SDL_GetPerformanceFrequency() : 1.0 / 60;
    lastCounter_ = now;
    return dt;
}

}  // namespace ws
