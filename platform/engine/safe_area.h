#pragma once
// The part of the screen the interface lays itself out in: the camera's viewport (all of the
// screen from 4:3 to 21:9, the letterboxed rectangle outside that) less what views drawn over the
// game cover, such as ad banners. Those views report what they cover, as they are now; the safe
// area keeps, beside each, the largest rectangle that is left.
//
//   SafeArea::Of(world).AddCover(overlay);          // a view over the game, until it goes
//   const Rect safe = SafeArea::Of(world).Compute({1280, 720});
//
// Rectangles here are in output pixels with the origin at the top-left corner and y down, as
// drawing uses them.

#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/math.h"

namespace ws {

class World;

class ScreenCover {
public:
    virtual ~ScreenCover() = default;
    // What it covers now on a screen of this size (output pixels, y down).
    virtual void CoveredRects(ScreenSize screen, std::vector<Rect>& out) = 0;
};

class SafeArea {
public:
    static SafeArea& Of(World& world);
    static SafeArea* Find(const World& world);
    explicit SafeArea(World& world) : world_(world) {}

    // Not owned; remove it before it goes.
    void AddCover(ScreenCover& cover);
    void RemoveCover(const ScreenCover& cover);

    // The safe area on a screen of this size.
    Rect Compute(ScreenSize screen);
    // The largest part of `area` beside `covered`: the strip left, right, above or below it.
    static Rect Beside(const Rect& area, const Rect& covered);

private:
    World& world_;
    std::vector<ScreenCover*> covers_;
    std::vector<Rect> scratch_;
};

}  // namespace ws
