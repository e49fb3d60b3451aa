#pragma once
// Drawing a textured quad that is turned, scaled or mirrored straight into 32-bit pixels, for the
// software renderer: SDL's own path for those first makes a scaled and a turned copy of the whole
// picture (about 25 times the cost of an upright copy for a full-screen sprite), and its clipped
// scaling rounds differently from its unclipped one, which a frame drawn in parts cannot have.
//
// Here every covered pixel is sampled from the picture with a bilinear filter at the point the
// quad's own mapping gives it, so a pixel comes out the same whatever clip it was drawn under.
// Pixels are 32 bits with alpha in the top byte; the texture and the target order their colour
// bytes alike (the renderer makes textures in its target's order).

#include <cstdint>
#include <vector>

#include "platform/render/renderer.h"

namespace ws {

struct BlitTarget {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // bytes a row
};

struct BlitSource {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;
    bool smooth = true;     // bilinear; false samples the nearest texel
    bool rgbaOrder = true;  // bytes R, G, B, A in memory; else B, G, R, A (the colour of a tint)
};

// Draws `quad` (corners in DrawList order: the picture's top-left, top-right, bottom-right and
// bottom-left, each with its uv) within `clip`. The quad must be a parallelogram (any affine
// image of a rectangle). Colour and alpha of the corners (all four alike) multiply the picture.
void BlitQuad(const BlitTarget& target, const PixelRect& clip, const BlitSource& source, const Vertex (&quad)[4],
              BlendMode blend);

// Scratch space BlitQuadHalf keeps from call to call: the half-resolution layer, and a row of it
// filtered down.
struct HalfLayer {
    std::vector<uint32_t> pixels;
    std::vector<uint16_t> down;
};

// A turned quad over much of the target drawn at half resolution, then filtered up onto the target
// within `clip`: a quarter of the samples, for the big turning backgrounds (sun rays, glows) a
// software frame could not otherwise afford. Half-resolution pixels sit on a grid fixed to the
// target, so a pixel again comes out the same whatever the clip.
void BlitQuadHalf(const BlitTarget& target, const PixelRect& clip, const BlitSource& source, const Vertex (&quad)[4],
                  HalfLayer& scratch);

// A flat colour laid over `rect` (already within the target) with alpha blending: `color` is a
// pixel in the target's byte order, alpha in the top byte. SDL's blended fill takes a division a
// channel; this one is the blend every other software draw here uses, four pixels at a time.
void BlendFill(const BlitTarget& target, const PixelRect& rect, uint32_t color);

}  // namespace ws
