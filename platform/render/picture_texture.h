#pragma once
// The raster of a sprite picture kept from frame to frame by something that draws it (a UI image,
// a particle system): asked of the image library again only when the picture changes or the drawn
// size leaves its size bucket, so an SVG stays crisp without a lookup every frame.

#include <string>

#include "platform/render/renderer.h"

namespace ws {

struct DrawContext;

class PictureTexture {
public:
    // The texture of `path` for about `wanted` pixels on the output; null when the picture cannot
    // be had (reported once by the library, and not asked again until the path changes).
    const Texture* Get(DrawContext& context, const std::string& path, PixelSize wanted);
    void Reset();

private:
    TexturePtr texture_;
    std::string path_;
    PixelSize bucket_;
    bool vector_ = false;
    bool failed_ = false;
};

}  // namespace ws
