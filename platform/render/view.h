#pragma once
// The camera's view of the world for one frame: which world rectangle fills the output, and the
// mapping from world units to output pixels (y up in the world, down on the screen). On a
// letterboxed screen the mapping still covers the whole output; the scene is drawn only inside
// the viewport.

#include "platform/engine/math.h"
#include "platform/render/renderer.h"

namespace ws {

class World;

struct View {
    Vec2 center;                  // world point at the middle of the output
    float orthographicSize = 5;   // half the output's height, in world units (after the aspect policy)
    PixelSize output;             // pixels
    Color background{0.965f, 0.906f, 0.788f, 1};
    // Where the scene is shown (output pixels, origin top-left); outside it, on a letterboxed
    // screen, bars.
    Rect viewport;
    bool letterboxed = false;
    // Where the camera may take the view (output pixels as the view stands now); empty when it
    // stays.
    Rect travel;

    float PixelsPerUnit() const {
        return output.height > 0 ? output.height / (2 * orthographicSize) : 0;
    }
    Vec2 WorldToPixel(Vec2 w) const {
        const float k = PixelsPerUnit();
        return {(w.x - center.x) * k + output.width * 0.5f, output.height * 0.5f - (w.y - center.y) * k};
    }
    Vec2 PixelToWorld(Vec2 p) const {
        const float k = PixelsPerUnit();
        if (k == 0) return center;
        return {(p.x - output.width * 0.5f) / k + center.x, (output.height * 0.5f - p.y) / k + center.y};
    }
    // The visible world rectangle.
    Rect WorldRect() const;

    // The main camera's view of `output`; the default view (size 5 at the origin, the kitchen
    // backdrop colour) without a camera.
    static View Of(const World& world, PixelSize output);
};

}  // namespace ws
