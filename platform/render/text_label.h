#pragma once
// Text in the world, sorted with the sprites: a score over a pot, a label on a jar. Scene files
// write it as an object key:
//
//   "label": { "text": "Yummy!", "size": 0.8, "color": [1, 1, 1, 1], "layer": "Front" }
//
// `size` is the font size in world units, so the text scales with the camera like a sprite;
// glyphs are rasterised for the pixel size that gives on the current screen.

#include <string>
#include <string_view>

#include "platform/render/drawable.h"
#include "platform/render/fonts.h"

namespace ws {

class TextLabel : public Drawable {
public:
    // Longer text is a load error, and text set longer from code is drawn cut at this length: each
    // glyph is drawn as a quad, and a few million of them stall the frame for minutes.
    static constexpr size_t kMaxTextBytes = 10000;

    std::string text;
    std::string font = TextStyle::kDefaultFont;  // under assets/fonts
    float size = 0.5f;                            // font size, world units
    Color color;
    TextAlign align = TextAlign::Center;          // of lines within the text's box
    Vec2 pivot{0.5f, 0.5f};                       // 0..1 of the box, from its bottom-left

    static void Describe(TypeInfo<TextLabel>& t);

    bool WorldBounds(Rect& out) const override;
    void Draw(DrawContext& context) override;

private:
    bool CheckLoaded(LoadProblem& problem);
    // `text`, cut at kMaxTextBytes on a character boundary.
    std::string_view Shown() const;
    // The box and the local point of its top-left corner, in world units, at `pixelSize`.
    bool Layout(Fonts& fonts, int pixelSize, Vec2& box, float& unitsPerPixel) const;

    GlyphSize glyphSize_;
};

template <>
struct EnumNames<TextAlign> {
    static std::vector<std::pair<std::string, int>> values() { return {{"Left", 0}, {"Center", 1}, {"Right", 2}}; }
};

}  // namespace ws
