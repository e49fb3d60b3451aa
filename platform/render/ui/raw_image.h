#pragma once
// A texture on a canvas as it is: one made in code (a fetched picture, a paint canvas, a screen
// capture), or a sprite picture named in scene data and loaded once at its own size.
//
//   "rawImage": { "image": "promo/tile.png", "uvMin": [0, 0], "uvMax": [1, 1] }

#include <string>

#include "platform/render/renderer.h"
#include "platform/render/ui/graphic.h"

namespace ws::ui {

class RawImage : public Graphic {
public:
    // --- authored fields ---
    std::string image;   // a sprite path, loaded on first draw unless a texture is set
    // The part of the texture shown, in texture coordinates (u right, v up from the bottom row).
    Vec2 uvMin{0, 0};
    Vec2 uvMax{1, 1};

    static void Describe(TypeInfo<RawImage>& t);

    // Replaces what is shown; a texture set in code wins over `image` until `image` changes.
    void SetTexture(TexturePtr texture);
    const TexturePtr& texture() const { return texture_; }
    void SetUvRect(const Rect& uv);
    Rect uvRect() const { return {uvMin.x, uvMin.y, uvMax.x - uvMin.x, uvMax.y - uvMin.y}; }

    void DrawUi(DrawContext& context, const UiFrame& frame) override;

private:
    TexturePtr texture_;
    std::string loaded_;  // the `image` already handled (loaded, failed or overridden)
};

}  // namespace ws::ui
