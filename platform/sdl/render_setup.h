#pragma once
// Puts the render layer into a world, the same way for every backend: the renderer, the image
// codec and library (raster cache under the data dir), the fonts, and the render system.

#include <memory>

#include "platform/render/render_system.h"
#include "platform/sdl/display_options.h"

namespace ws {

RenderSystem& InstallRenderLayer(World& world, std::shared_ptr<Renderer> renderer, const DisplayOptions& options);

}  // namespace ws
