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
//     size (drawn pixel for pixel, and holding no more than it shows);
//   - a picture that covers the whole view and shows well under all of itself (a backdrop made
//     wide enough for the widest screens) keeps only about the part that shows.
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
    // `shown`, when given, is the part of the picture on screen as a share of it (x right and y
    // down from its top-left, 0 to 1), for a picture that covers the whole view.
    const Texture* Get(DrawContext& context, const std::string& path, Vec2 pixels,
                       const GameObject* animated = nullptr, const Rect* shown = nullptr);
    // The part of the picture the texture holds, as the same share: {0, 0, 1, 1} when whole.
    Rect heldPart() const;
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
    PixelSize made_;   // the size the texture's raster was made at
    PixelRect held_;   // the part of it the texture holds; empty when all of it
    int outgrown_ = 0;      // times what showed went outside the part held
    PixelRect outgrownFor_;  // the part asked for the last time
    uint64_t lastFrame_ = ~uint64_t{0};
    int steady_ = 0;  // frames the drawn size has held still
    bool vector_ = false;
    bool failed_ = false;
};

}  // namespace ws
