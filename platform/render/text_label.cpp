/*
 * Measures and draws a text label in world space. Layout turns a measurement in font pixels into a
 * box in local units, and both users of it place that box by the pivot and map it through the
 * object's transform. Bounds measure at one fixed pixel size, as they need no screen, while
 * drawing picks the size the glyphs have on screen.
 */
#include "platform/render/text_label.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/picture_texture.h"

namespace ws {

namespace {
constexpr int kBoundsPixels = 64;  // the pixel size bounds are measured at (layout scales with size)
}

void TextLabel::Describe(TypeInfo<TextLabel>& t) {
    t.Inherit<Drawable>();
    t.Field("text", &TextLabel::text);
    t.Field("font", &TextLabel::font);
    t.Field("size", &TextLabel::size);
    t.Field("color", &TextLabel::color);
    t.Field("align", &TextLabel::align);
    t.Field("pivot", &TextLabel::pivot);
    t.AfterLoad(&TextLabel::CheckLoaded);
}

bool TextLabel::CheckLoaded(LoadProblem& problem) {
    if (text.size() <= kMaxTextBytes) return true;
    problem.path = "text";
    problem.message = "text of " + std::to_string(text.size()) + " bytes; a label holds at most " +
                      std::to_string(kMaxTextBytes);
    return false;
}

std::string_view TextLabel::Shown() const {
    std::string_view shown = text;
    if (shown.size() <= kMaxTextBytes) return shown;
    // The byte at end is the first one dropped. In UTF-8 a byte of the form 10xxxxxx continues a
    // character, so the cut moves back to that character's first byte: with a three-byte character
    // starting at 9999, end goes from 10000 to 9999 and the character is dropped whole.
    size_t end = kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not mid-character
    return shown.substr(0, end);
}

bool TextLabel::Layout(Fonts& fonts, int pixelSize, Vec2& box, float& unitsPerPixel) const {
    if (text.empty() || size <= 0) return false;
    TextStyle style;
    style.font = font;
    style.pixelSize = pixelSize;
    const Vec2 px = fonts.Measure(Shown(), style);
    if (px.x <= 0 || px.y <= 0) return false;
    // At size 0.5 and 64 pixels, one text pixel is 0.0078125 units, so a line measured 128 pixels
    // wide is 1 unit wide.
    unitsPerPixel = size / static_cast<float>(pixelSize);
    box = px * unitsPerPixel;
    return true;
}

bool TextLabel::WorldBounds(Rect& out) const {
    Fonts* fonts = world().Service<Fonts>();
    if (!fonts || color.a <= 0) return false;
    Vec2 box;
    float k = 0;
    if (!Layout(*fonts, kBoundsPixels, box, k)) return false;
    const Affine& m = transform().LocalToWorld();
    const float x0 = -pivot.x * box.x, y0 = -pivot.y * box.y;
    const Vec2 c[4] = {m.Apply({x0, y0, 0}).xy(), m.Apply({x0 + box.x, y0, 0}).xy(),
                       m.Apply({x0 + box.x, y0 + box.y, 0}).xy(), m.Apply({x0, y0 + box.y, 0}).xy()};
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    // Under rotation or a negative scale any corner may be the extreme one, so all four are
    // compared.
    for (const Vec2& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    out = {minX, minY, maxX - minX, maxY - minY};
    return true;
}

void TextLabel::Draw(DrawContext& ctx) {
    if (!ctx.fonts) return;
    const Affine& m = transform().LocalToWorld();
    // Glyphs at the pixel size the text has on screen (its height under the transform).
    const int pixelSize = glyphSize_.For(m.ApplyVector({0, size, 0}).xy().Length() * ctx.view.PixelsPerUnit(), ctx.frame,
                                         PictureTexture::GrowthAhead(gameObject()));
    Vec2 box;
    float k = 0;
    if (!Layout(*ctx.fonts, pixelSize, box, k)) return;
    // Text pixel (x right, y down from the box's top-left) to local units, then to the screen.
    const Vec2 topLeft{-pivot.x * box.x, (1 - pivot.y) * box.y};
    const Vec2 o = ctx.ToPixel(m.Apply(Vec3(topLeft, 0)));
    TextPlacement place;
    place.origin = o;
    // Differences of two mapped points keep the rotation and scale but cancel the translation. The
    // v step subtracts k because text rows run down while local y runs up.
    place.u = ctx.ToPixel(m.Apply(Vec3(topLeft + Vec2{k, 0}, 0))) - o;
    place.v = ctx.ToPixel(m.Apply(Vec3(topLeft - Vec2{0, k}, 0))) - o;
    TextStyle style;
    style.font = font;
    style.pixelSize = pixelSize;
    style.color = color;
    style.align = align;
    ctx.fonts->Draw(ctx.renderer, ctx.list, Shown(), style, place);
}

}  // namespace ws
