#pragma once
// A picture in the world: an SVG or PNG under assets/sprites, sized in world units, placed by
// its pivot, tinted, flipped and sorted. Scene files write it as an object key:
//
//   "sprite": { "image": "shop/trolley.svg", "width": 3.2, "layer": "Default", "order": 2 }
//
// Size rule: width and height both set (0 or more) draw exactly that; one of them set takes the
// other from the image's aspect; neither (both negative, the default) takes the image's own size
// at 100 pixels a unit. A zero height draws nothing, as a strand that has not grown yet. SVGs are
// rasterised for the pixel size they are drawn at, so they stay crisp when zoomed or scaled.

#include <string>

#include "platform/render/drawable.h"
#include "platform/render/picture_texture.h"
#include "platform/render/renderer.h"

namespace ws {

class SpriteRenderer : public Drawable {
public:
    // --- authored fields ---
    std::string image;            // path under assets/sprites; empty draws nothing
    float width = -1;             // world units, before the transform's scale; negative: unset
    float height = -1;
    Vec2 pivot{0.5f, 0.5f};       // 0..1 of the drawn rectangle from its bottom-left corner
    Color color;                  // multiplies the picture; alpha fades it
    bool flipX = false;
    bool flipY = false;

    static void Describe(TypeInfo<SpriteRenderer>& t);

    // Swaps the picture at run time; the size rule applies to the new image.
    void SetImage(std::string path) { image = std::move(path); }
    void SetColor(Color c) { color = c; }

    // The drawn size in the object's local units, after the size rule.
    Vec2 size() const;
    // Sets both width and height: the adjustable drawn size (a strand that grows, a bar).
    void SetSize(Vec2 s);
    // The image's width over its height, 1 until the image is known.
    float aspect() const;

    // World-space axis-aligned bounds of the drawn rectangle under the full transform.
    Rect bounds() const;
    // The four corners in world space: bottom-left, bottom-right, top-right, top-left.
    void WorldCorners(Vec2 (&out)[4]) const;

    bool WorldBounds(Rect& out) const override;
    void Draw(DrawContext& context) override;

    // Scene loading: a picture that is missing or not an image fails the load at "image".
    bool CheckLoaded(LoadProblem& problem);

private:
    void RefreshImageInfo() const;

    // Derived from `image`, refreshed when it changes.
    mutable std::string probed_;
    mutable Vec2 natural_{0, 0};  // the image's own size in pixels (SVG: user units); 0 unknown
    mutable bool probedOnce_ = false;
    PictureTexture picture_;      // the raster drawn
};

}  // namespace ws
