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
    v.orthographicSize = camera.halfHeight();  // grown on screens narrower than the play area
    if (const Camera* main = Camera::Main(world)) v.background = main->background;
    return v;
}

}  // namespace ws
