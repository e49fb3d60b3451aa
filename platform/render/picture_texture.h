#pragma once
// The raster of a sprite picture kept from frame to frame by something that draws it (a sprite, a
// UI image, a particle system), and when to ask the image library for another:
//
//   - the first raster is made at the size the picture is drawn at, or at the largest size the
//     running animations of its object will grow it to (a scale-in gets one raster, not one per
//     size it passes through);
//   - while the drawn size changes, the raster is kept and scaled, and another is asked for only
//     when the picture is drawn well larger than its raster;
//   - once the drawn size holds still, a picture that fits exactly gets a raster of exactly that
//     size (drawn pixel for pixel, and holding no more than it shows).
//
// New rasters are made off the main thread; the old one is drawn until the new one is there.

#include <string>

#include "platform/engine/math.h"
#include "platform/render/renderer.h"

namespace ws {

struct DrawContext;
class GameObject;

class PictureTexture {
public:
    enum class Fit {
        Exact,   // sprites and UI images: exactly the drawn size once it holds still
        Bucket,  // drawn at many sizes at once (particles): rounded up to a size bucket
    };
    explicit PictureTexture(Fit fit = Fit::Exact) : fit_(fit) {}

    // The texture of `path` for a picture drawn `pixels` wide and tall on the output; null while
    // there is none to show yet, or when the picture cannot be had (reported once by the library,
    // and not asked again until the path changes). `animated` is the object whose animations (and
    // its parents') may grow the picture.
    const Texture* Get(DrawContext& context, const std::string& path, Vec2 pixels,
                       const GameObject* animated = nullptr);
    void Reset();

    // How much larger than now the running scale animations of `object` and its parents will
    // draw it (at least 1).
    static float GrowthAhead(const GameObject& object);
    // Whether running animations turn `object` or a parent of it.
    static bool TurnsAhead(const GameObject& object);

private:
    Fit fit_;
    TexturePtr texture_;
    std::string path_;
    PixelSize lastWanted_;
    uint64_t lastFrame_ = ~uint64_t{0};
    int steady_ = 0;  // frames the drawn size has held still
    bool vector_ = false;
    bool failed_ = false;
};

}  // namespace ws
