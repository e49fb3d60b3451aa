#include "platform/render/ui/raw_image.h"

#include "platform/render/image_library.h"

namespace ws::ui {

void RawImage::Describe(TypeInfo<RawImage>& t) {
    t.Inherit<Graphic>();
    t.Field("image", &RawImage::image);
    t.Field("uvMin", &RawImage::uvMin);
    t.Field("uvMax", &RawImage::uvMax);
}

void RawImage::SetUvRect(const Rect& uv) {
    uvMin = {uv.x, uv.y};
    uvMax = {uv.x + uv.width, uv.y + uv.height};
}

void RawImage::SetTexture(TexturePtr texture) {
    texture_ = std::move(texture);
    loaded_ = image;
}

void RawImage::DrawUi(DrawContext& ctx, const UiFrame& frame) {
    if (!image.empty() && image != loaded_) {
        // A path given (or changed) in data: load it once at its own size. A failure is reported
        // by the library and not tried again.
        loaded_ = image;
        ws::Image pixels;
        texture_.reset();
        if (ctx.images.LoadImage(image, {}, pixels) && !pixels.empty()) texture_ = ctx.renderer.CreateTexture(pixels);
    }
    if (!texture_) return;
    // Texture coordinates have v up from the bottom row; the renderer's v runs down from the top.
    DrawQuad(ctx, frame, texture_.get(), frame.rect, {uvMin.x, 1 - uvMax.y}, {uvMax.x, 1 - uvMin.y},
             ToRgba8(drawnColor()));
}

}  // namespace ws::ui
