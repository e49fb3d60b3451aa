#pragma once
// A line or a few lines of text on a canvas, in the game's rounded font, aligned inside the
// element's rectangle. The size is in canvas units, and the glyphs are rasterised for the pixel
// size they are drawn at, so text stays crisp on any screen.
//
//   "text": { "text": "Play", "fontSize": 64, "color": "#ffffff", "alignment": "MiddleCenter" }

#include <string>

#include "platform/render/fonts.h"
#include "platform/render/ui/graphic.h"

namespace ws::ui {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
public:
    // --- authored fields ---
    std::string text;
    std::string font = TextStyle::kDefaultFont;  // a file under assets/fonts
    float fontSize = 36;                          // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;

    static void Describe(TypeInfo<Text>& t);

    void SetText(std::string s) { text = std::move(s); }

    void DrawUi(DrawContext& context, const UiFrame& frame) override;

private:
    GlyphSize glyphSize_;
};

}  // namespace ws::ui

namespace ws {
template <>
struct EnumNames<ui::TextAnchor> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
                {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
    }
};
}  // namespace ws
