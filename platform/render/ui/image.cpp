/*
 * Draws a sprite or a flat rectangle, optionally fitted to the picture's proportions and cut down
 * to a filled fraction. DrawUi first settles the rectangle, then gets a texture for that size, and
 * only then crops rectangle and texture coordinates together for the fill. The state tint comes in
 * last, through drawnColor.
 */
#include "platform/render/ui/image.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/asset_checks.h"
#include "platform/render/image_library.h"

namespace ws::ui {

void Image::Describe(TypeInfo<Image>& t) {
    t.Inherit<Graphic>();
    t.Field("sprite", &Image::sprite);
    t.Field("type", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.AfterLoad(&Image::CheckLoaded);
}

bool Image::CheckLoaded(LoadProblem& problem) { return CheckSpriteField(world(), sprite, "sprite", problem); }

void Image::DrawUi(DrawContext& ctx, const UiFrame& frame) {
    Rect r = frame.rect;
    const Texture* texture = nullptr;
    if (!sprite.empty()) {
        if (preserveAspect) {
            const Vec2 natural = ctx.images.NaturalSize(sprite);
            if (natural.x > 0 && natural.y > 0 && r.width > 0 && r.height > 0) {
                // The smaller ratio makes both sides fit: a 100x100 picture in a 200x100 rectangle
                // has ratios 2 and 1, so it stays 100x100 and moves 50 units right to sit centred.
                const float k = std::min(r.width / natural.x, r.height / natural.y);
                const float w = natural.x * k, h = natural.y * k;
                r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
            }
        }
        // Measures the fitted rectangle, before any fill crop, so the raster size asked for does
        // not follow `fillAmount` as a bar fills.
        UiFrame sized = frame;
        sized.rect = r;
        const PixelSize extent = sized.PixelExtent();
        // Corners in DrawList order: top-left, top-right, bottom-right, bottom-left.
        const Vec2 corners[4] = {frame.Pixel(r.x, r.y + r.height), frame.Pixel(r.x + r.width, r.y + r.height),
                                 frame.Pixel(r.x + r.width, r.y), frame.Pixel(r.x, r.y)};
        const float detail = ctx.renderer.DetailFor(corners, PictureTexture::TurnsAhead(gameObject()));
        texture = picture_.Get(ctx, sprite, Vec2{static_cast<float>(extent.width), static_cast<float>(extent.height)} * detail,
                               &gameObject());
        if (!texture) return;  // a missing picture is reported by the library; draw nothing
    }
    Vec2 uv0{0, 0}, uv1{1, 1};  // renderer coordinates: v = 0 is the picture's top row
    // The fill cuts the quad and its texture coordinates by the same fraction, so the picture is
    // revealed rather than squeezed.
    if (type == ImageType::Filled) {
        const float f = Clamp01(fillAmount);
        if (f <= 0) return;
        const bool fromEnd = fillOrigin == FillOrigin::End;
        if (fillMethod == FillMethod::Horizontal) {
            const float w = r.width * f;
            if (fromEnd) {
                // With width 200 and a fill of 0.25 from the end, the quad starts 150 units in, is
                // 50 wide, and shows u from 0.75 to 1.
                r.x += r.width - w;
                uv0.x = 1 - f;
            } else {
                uv1.x = f;
            }
            r.width = w;
        } else {
            const float h = r.height * f;
            if (fromEnd) {
                r.y += r.height - h;
                uv1.y = f;  // the top part of the picture
            } else {
                // Filling from the bottom keeps the picture's lower rows, which have the high v
                // values: a fill of 0.25 shows v from 0.75 to 1.
                uv0.y = 1 - f;
            }
            r.height = h;
        }
    }
    // Without a sprite the texture is still null here, which draws flat colour; the fill applies
    // to that as well.
    DrawQuad(ctx, frame, texture, r, uv0, uv1, ToRgba8(drawnColor()));
}

Tween FillTo(Image& image, float to, float duration) {
    Ref<Image> ref(&image);
    return image.world().tweens().Value(
        image.gameObject(), [ref] { return ref ? ref->fillAmount : 0.0f; },
        [ref](float v) {
            // Goes through SetFillAmount, so an ease that overshoots is held within 0..1.
            if (ref) ref->SetFillAmount(v);
        },
        to, duration);
}

}  // namespace ws::ui
