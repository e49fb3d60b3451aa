#include "platform/render/view.h"

#include "platform/engine/camera.h"
#include "platform/engine/world.h"

namespace ws {

Rect View::WorldRect() const {
    const float k = PixelsPerUnit();
    const float halfW = k > 0 ? output.width * 0.5f / k : 0;
    return {center.x - halfW, center.y - orthographicSize, 2 * halfW, 2 * orthographicSize};
}

View View::Of(const World& world, PixelSize out) {
    CameraView camera = Camera::MainView(world);
    camera.screen = {out.width, out.height};  // what is drawn on, whatever was reported
    View v;
    v.output = out;
    v.center = camera.position.xy();
    // Grown on screens narrower than the play area; over the whole output when the view's
    // rectangle is only part of it (a letterbox is centred, so the centre stays).
    const Rect port = camera.viewport();
    const float portHeight = port.height > 0 ? port.height : static_cast<float>(out.height);
    v.orthographicSize = camera.halfHeight() * static_cast<float>(out.height) / portHeight;
    v.viewport = {port.x, static_cast<float>(out.height) - port.y - port.height, port.width, port.height};
    v.letterboxed = camera.letterboxed();
    if (const Camera* main = Camera::Main(world)) {
        v.background = main->background;
        if (const Rect& t = main->travel; t.width > 0 && t.height > 0) {
            const Vec2 a = v.WorldToPixel({t.x, t.y + t.height}), b = v.WorldToPixel({t.x + t.width, t.y});
            v.travel = {a.x, a.y, b.x - a.x, b.y - a.y};
        }
    }
    return v;
}

}  // namespace ws
