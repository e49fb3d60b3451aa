#pragma once
// A picture on a canvas: a sprite (SVG or PNG under assets/sprites, rasterised at the size it is
// drawn) or, without one, a flat rectangle of its colour. A filled image draws only a fraction of
// itself, as a progress bar does:
//
//   "image": { "sprite": "ui/bar_fill.svg", "type": "Filled", "fillMethod": "Horizontal",
//              "fillOrigin": "Left", "fillAmount": 0 }
//
//   FillTo(*bar, 0.9f, 4).SetEase(Ease::Linear).OnComplete([this] { Next(); });

#include <string>

#include "platform/engine/tween.h"
#include "platform/render/picture_texture.h"
#include "platform/render/ui/graphic.h"

namespace ws::ui {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };
enum class FillOrigin { Start, End };  // Left / Bottom, or Right / Top

class Image : public Graphic {
public:
    // --- authored fields ---
    std::string sprite;          // empty: a flat rectangle of `color`
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Start;
    float fillAmount = 1;        // 0..1, for a filled image
    bool preserveAspect = false; // fit the picture inside the rectangle instead of stretching it

    static void Describe(TypeInfo<Image>& t);

    void SetSprite(std::string path) { sprite = std::move(path); }
    void SetFillAmount(float amount) { fillAmount = Clamp01(amount); }

    void DrawUi(DrawContext& context, const UiFrame& frame) override;

private:
    bool CheckLoaded(LoadProblem& problem);
    PictureTexture picture_;
};

// A fill tween on a filled image, bound to its object and dropped if the image goes away.
Tween FillTo(Image& image, float to, float duration);

}  // namespace ws::ui

namespace ws {
template <>
struct EnumNames<ui::ImageType> {
    static std::vector<std::pair<std::string, int>> values() { return {{"Simple", 0}, {"Filled", 1}}; }
};
template <>
struct EnumNames<ui::FillMethod> {
    static std::vector<std::pair<std::string, int>> values() { return {{"Horizontal", 0}, {"Vertical", 1}}; }
};
template <>
struct EnumNames<ui::FillOrigin> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"Left", 0}, {"Right", 1}, {"Bottom", 0}, {"Top", 1}, {"Start", 0}, {"End", 1}};
    }
};
}  // namespace ws
