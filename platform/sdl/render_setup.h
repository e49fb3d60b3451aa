#pragma once
// What SDL gives a render layer: SDL2_image decodes and encodes pictures, SDL2_ttf renders
// glyphs, around the renderer the backend draws with.

#include <memory>
#include <optional>
#include <string>

#include "platform/render/display_options.h"
#include "platform/render/render_layer.h"

namespace ws {

RenderParts SdlRenderParts(std::shared_ptr<Renderer> renderer);

// For a headless run: SDL's software renderer drawing offscreen at the options' size, or none
// with --no-render (the headless backend records instead), with SDL's decoders either way.
// Nothing, with the reason, when the offscreen renderer cannot be made.
std::optional<RenderParts> SdlHeadlessParts(const DisplayOptions& options, std::string* error);

}  // namespace ws
