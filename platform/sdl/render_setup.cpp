/*
 * Bundles a renderer with a newly made SDL picture codec and font loader; the headless variant
 * decides which renderer goes in, and passes on a failure to make one as an empty result.
 */
#include "platform/sdl/render_setup.h"

#include "platform/sdl/sdl_fonts.h"
#include "platform/sdl/sdl_image_codec.h"
#include "platform/sdl/sdl_renderer.h"

namespace ws {

RenderParts SdlRenderParts(std::shared_ptr<Renderer> renderer) {
    return {std::move(renderer), std::make_shared<SdlImageCodec>(), std::make_shared<SdlFontLoader>()};
}

std::optional<RenderParts> SdlHeadlessParts(const DisplayOptions& options, std::string* error) {
    if (options.noRender) return SdlRenderParts(nullptr);
    std::shared_ptr<Renderer> offscreen = MakeOffscreenRenderer(options.windowSize, error);
    if (!offscreen) return std::nullopt;
    return SdlRenderParts(std::move(offscreen));
}

}  // namespace ws
