/*
 * Cuts the camera's viewport down to the one rectangle that the registered covers leave free. A
 * world holds one instance as a service: Of creates it on first use, while Find only looks it up.
 * Compute collects the covers' rectangles into a list kept between calls, then passes the
 * shrinking area through Beside once for each of them.
 */
#include "platform/engine/safe_area.h"

#include <algorithm>
#include <memory>

#include "platform/engine/world.h"

namespace ws {

namespace {
float Area(const Rect& r) { return std::max(0.0f, r.width) * std::max(0.0f, r.height); }
}  // namespace

SafeArea& SafeArea::Of(World& world) {
    if (auto* s = world.Service<SafeArea>()) return *s;
    auto made = std::make_shared<SafeArea>(world);
    SafeArea& ref = *made;
    // Moving the pointer hands over ownership without moving the object, so ref stays valid.
    world.Provide<SafeArea>(std::move(made));
    return ref;
}

SafeArea* SafeArea::Find(const World& world) { return world.Service<SafeArea>(); }

void SafeArea::AddCover(ScreenCover& cover) {
    if (std::find(covers_.begin(), covers_.end(), &cover) == covers_.end()) covers_.push_back(&cover);
}

void SafeArea::RemoveCover(const ScreenCover& cover) {
    std::erase(covers_, &cover);
}

Rect SafeArea::Beside(const Rect& a, const Rect& c) {
    const float left = a.x, right = a.x + a.width, top = a.y, bottom = a.y + a.height;
    const float cl = c.x, cr = c.x + c.width, ct = c.y, cb = c.y + c.height;
    if (cr <= left || cl >= right || cb <= top || ct >= bottom || Area(c) <= 0) return a;  // apart
    const Rect strips[] = {
        {left, top, std::max(0.0f, cl - left), a.height},     // left of it
        {cr, top, std::max(0.0f, right - cr), a.height},      // right of it
        {left, top, a.width, std::max(0.0f, ct - top)},       // above it
        {left, cb, a.width, std::max(0.0f, bottom - cb)},     // below it
    };
    // On a tie the earlier strip stays. For an area of 100 by 50 at the origin and a cover of 100
    // by 10 at y 40, only the strip above has any size, 100 by 40. A cover over the whole area
    // leaves a strip of zero area.
    const Rect* best = &strips[0];
    for (const Rect& s : strips)
        if (Area(s) > Area(*best)) best = &s;
    return *best;
}

Rect SafeArea::Compute(ScreenSize screen) {
    CameraView view = Camera::MainView(world_);
    view.screen = screen;
    const Rect port = view.viewport();  // y up: flip to y down
    Rect safe{port.x, static_cast<float>(screen.height) - port.y - port.height, port.width, port.height};
    scratch_.clear();
    for (ScreenCover* c : covers_) c->CoveredRects(screen, scratch_);
    // The biggest first: they take the most room, the small ones then fit in what is left.
    std::sort(scratch_.begin(), scratch_.end(), [](const Rect& a, const Rect& b) { return Area(a) > Area(b); });
    for (const Rect& covered : scratch_) safe = Beside(safe, covered);
    return safe;
}

}  // namespace ws
