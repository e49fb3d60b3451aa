#pragma once
// The headless backend as the app starts it for pictures (SDL's software renderer offscreen and
// SDL's decoders), and frames run through a backend as the app runs them. For tests that link
// ws_headless and ws_sdl.

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/backend.h"
#include "platform/engine/world.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/render_setup.h"

namespace ws::test {

// Made and attached to `world`; null, with the reason, when either fails.
inline std::unique_ptr<HeadlessBackend> StartSdlHeadless(World& world, const DisplayOptions& options,
                                                         std::string* error) {
    std::optional<RenderParts> parts = SdlHeadlessParts(options, error);
    if (!parts) return nullptr;
    std::unique_ptr<HeadlessBackend> backend = HeadlessBackend::Create(options, std::move(*parts), error);
    if (backend && !backend->Attach(world, error)) return nullptr;
    return backend;
}

// The backend's begin, the world's frame on the backend's step, the backend's end.
inline void RunFrame(Backend& backend, World& world) {
    backend.BeginFrame(world);
    world.Frame(backend.FrameSeconds());
    backend.EndFrame(world);
}

}  // namespace ws::test
