#include "platform/render/ui/text.h"

#include <algorithm>
#include <cmath>

#include "platform/render/picture_texture.h"

namespace ws::ui {

void Text::Describe(TypeInfo<Text>& t) {
    t.Inherit<Graphic>();
    t.Field("text", &Text::text);
    t.Field("font", &Text::font);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
}

void Text::DrawUi(DrawContext& ctx, const UiFrame& frame) {
    if (!ctx.fonts || text.empty() || fontSize <= 0) return;
    // Pixels per canvas unit along the element's vertical, which is what a glyph's size follows.
    const float unitPixels = frame.toPixels.ApplyVector({0, 1, 0}).Length();
    const int pixelSize = glyphSize_.For(fontSize * unitPixels, ctx.frame, PictureTexture::GrowthAhead(gameObject()));
    const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;

    TextStyle style;
    style.font = font;
    style.pixelSize = pixelSize;
    style.color = drawnColor();
    style.align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
    const Vec2 box = ctx.fonts->Measure(text, style);
    if (box.x <= 0 || box.y <= 0) return;

    // Canvas units per raster pixel: the text scales exactly with the font size.
    const float unit = fontSize / static_cast<float>(pixelSize);
    const float w = box.x * unit, h = box.y * unit;
    const Rect& r = frame.rect;
    const float left = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    const float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + h) * 0.5f : r.y + h;

    TextPlacement place;
    place.origin = frame.Pixel(left, top);
    place.u = frame.toPixels.ApplyVector({unit, 0, 0}).xy();
    place.v = frame.toPixels.ApplyVector({0, -unit, 0}).xy();  // raster rows run down
    ctx.fonts->Draw(ctx.renderer, ctx.list, text, style, place);
}

}  // namespace ws::ui
