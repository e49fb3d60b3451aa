#include "platform/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/image_library.h"

namespace ws {

namespace {
constexpr float kPixelsPerUnit = 100;  // the size rule's scale for an image's own size
}

void SpriteRenderer::Describe(TypeInfo<SpriteRenderer>& t) {
    t.Inherit<Drawable>();
    t.Field("image", &SpriteRenderer::image);
    t.Field("width", &SpriteRenderer::width);
    t.Field("height", &SpriteRenderer::height);
    t.Field("pivot", &SpriteRenderer::pivot);
    t.Field("color", &SpriteRenderer::color);
    t.Field("flipX", &SpriteRenderer::flipX);
    t.Field("flipY", &SpriteRenderer::flipY);
    t.AfterLoad(&SpriteRenderer::CheckLoaded);
}

bool SpriteRenderer::CheckLoaded(LoadProblem& problem) {
    ImageLibrary* images = world().Service<ImageLibrary>();
    if (image.empty() || !images) return true;  // without a library (a bare world) it is not checked
    std::string why;
    if (images->Check(image, &why)) return true;
    problem.path = "image";
    problem.message = why;
    return false;
}

void SpriteRenderer::RefreshImageInfo() const {
    if (probedOnce_ && probed_ == image) return;
    probedOnce_ = true;
    probed_ = image;
    natural_ = {0, 0};
    if (image.empty()) return;
    if (auto* images = world().Service<ImageLibrary>()) natural_ = images->NaturalSize(image);
}

float SpriteRenderer::aspect() const {
    RefreshImageInfo();
    return natural_.x > 0 && natural_.y > 0 ? natural_.x / natural_.y : 1.0f;
}

Vec2 SpriteRenderer::size() const {
    if (width >= 0 && height >= 0) return {width, height};
    if (width >= 0) return {width, width / aspect()};
    if (height >= 0) return {height * aspect(), height};
    RefreshImageInfo();
    if (natural_.x > 0 && natural_.y > 0) return natural_ / kPixelsPerUnit;
    return {1, 1};
}

void SpriteRenderer::SetSize(Vec2 s) {
    width = std::max(0.0f, s.x);
    height = std::max(0.0f, s.y);
}

void SpriteRenderer::WorldCorners(Vec2 (&out)[4]) const {
    const Vec2 s = size();
    const float x0 = -pivot.x * s.x, y0 = -pivot.y * s.y;
    const float x1 = x0 + s.x, y1 = y0 + s.y;
    const Affine& m = transform().LocalToWorld();
    out[0] = m.Apply({x0, y0, 0}).xy();
    out[1] = m.Apply({x1, y0, 0}).xy();
    out[2] = m.Apply({x1, y1, 0}).xy();
    out[3] = m.Apply({x0, y1, 0}).xy();
}

Rect SpriteRenderer::bounds() const {
    Vec2 c[4];
    WorldCorners(c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x);
        maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y);
        maxY = std::max(maxY, c[i].y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool SpriteRenderer::WorldBounds(Rect& out) const {
    if (image.empty() || color.a <= 0) return false;
    const Vec2 s = size();
    if (s.x <= 0 || s.y <= 0) return false;
    out = bounds();
    return true;
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    Vec2 c[4];
    WorldCorners(c);
    // The on-screen length of each edge is the size the picture is drawn at.
    const float k = ctx.view.PixelsPerUnit();
    const Vec2 pixels{Vec2::Distance(c[0], c[1]) * k, Vec2::Distance(c[1], c[2]) * k};
    RefreshImageInfo();
    const Vec2 corners[4] = {ctx.view.WorldToPixel(c[3]), ctx.view.WorldToPixel(c[2]), ctx.view.WorldToPixel(c[1]),
                             ctx.view.WorldToPixel(c[0])};
    const float detail = ctx.renderer.DetailFor(corners, PictureTexture::TurnsAhead(gameObject()));
    const Texture* texture = picture_.Get(ctx, image, pixels * detail, &gameObject());
    if (!texture) return;  // missing (reported by the library) or still being made

    const Rgba8 tint = ToRgba8(color);
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;  // v0 is the image's top row
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    // Corners as the list wants them: top-left, top-right, bottom-right, bottom-left.
    const Vertex quad[4] = {{corners[0], tint, {u0, v0}},
                            {corners[1], tint, {u1, v0}},
                            {corners[2], tint, {u1, v1}},
                            {corners[3], tint, {u0, v1}}};
    ctx.list.AddQuad(texture, quad);
}

}  // namespace ws
