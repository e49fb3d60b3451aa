#pragma once
// Puts the render layer into a world, the same way for every backend: the renderer, the image
// codec and library (raster cache under the data dir), the fonts, and the render system. What it
// draws and decodes with comes from whoever picked the backend.

#include <memory>

#include "platform/render/display_options.h"
#include "platform/render/render_system.h"

namespace ws {

class ImageCodec;
class FontLoader;

struct RenderParts {
    std::shared_ptr<Renderer> renderer;
    std::shared_ptr<ImageCodec> codec;       // none: pictures keep their sizes but decode to nothing
    std::shared_ptr<FontLoader> fontLoader;  // none: text measures and draws nothing
};

RenderSystem& InstallRenderLayer(World& world, const RenderParts& parts, const DisplayOptions& options);

}  // namespace ws
