/*
 * Holds what the graphics share: measuring an element in output pixels, combining its colour with
 * the state tint, and adding its textured quad to the draw list.
 */
#include "platform/render/ui/graphic.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace ws::ui {

// Maps the two sides as vectors, so position drops out and a turned element still gives its true
// side lengths. Rounding up means 100.2 pixels count as 101.
PixelSize UiFrame::PixelExtent() const {
    const Vec3 across = toPixels.ApplyVector({rect.width, 0, 0});
    const Vec3 up = toPixels.ApplyVector({0, rect.height, 0});
    return {static_cast<int>(std::ceil(across.Length())), static_cast<int>(std::ceil(up.Length()))};
}

void Graphic::Describe(TypeInfo<Graphic>& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

Color Graphic::drawnColor() const {
    return {color.r * stateTint_.r, color.g * stateTint_.g, color.b * stateTint_.b, color.a * stateTint_.a};
}

void Graphic::DrawQuad(DrawContext& ctx, const UiFrame& frame, const Texture* texture, const Rect& r, Vec2 uv0,
                       Vec2 uv1, Rgba8 color) {
    if (r.width <= 0 || r.height <= 0 || color.a == 0) return;
    const float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
    // Corners run top-left, top-right, bottom-right, bottom-left. The upper edge y1 takes uv0.y
    // because y points up while the renderer's v runs down.
    const Vertex quad[4] = {{frame.Pixel(x0, y1), color, {uv0.x, uv0.y}},
                            {frame.Pixel(x1, y1), color, {uv1.x, uv0.y}},
                            {frame.Pixel(x1, y0), color, {uv1.x, uv1.y}},
                            {frame.Pixel(x0, y0), color, {uv0.x, uv1.y}}};
    ctx.list.AddQuad(texture, quad);
}

Tween FadeColor(Graphic& graphic, Color to, float duration) {
    Ref<Graphic> ref(&graphic);
    // The tween is bound to the object, but the graphic can go away before it does, so both
    // callbacks test the handle first.
    return graphic.world().tweens().ColorValue(
        graphic.gameObject(), [ref] { return ref ? ref->color : Color::White(); },
        [ref](Color c) {
            if (ref) ref->SetColor(c);
        },
        to, duration);
}

}  // namespace ws::ui
