#include "platform/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/image_library.h"

namespace ws {

namespace {
constexpr float kPixelsPerUnit = 100;  // the size rule's scale for an image's own size
constexpr float kFilterReach = 2;      // output pixels past the view the filter may read

// For an upright quad (corners in DrawList order, on the output) that covers the whole view: the
// part of its picture that shows, as a share of it (x right and y down from the picture's
// top-left; u0..v1 as the quad's corners carry them). False for any other quad.
bool ShownPart(const View& view, const Vec2 (&c)[4], float u0, float u1, float v0, float v1, Rect& shown) {
    if (std::abs(c[1].y - c[0].y) > 1e-3f || std::abs(c[3].x - c[0].x) > 1e-3f) return false;
    const float across = c[1].x - c[0].x, down = c[3].y - c[0].y;
    if (std::abs(across) < 1 || std::abs(down) < 1) return false;
    Rect port = view.viewport;
    if (port.width <= 0 || port.height <= 0)
        port = {0, 0, static_cast<float>(view.output.width), static_cast<float>(view.output.height)};
    if (const Rect& t = view.travel; t.width > 0 && t.height > 0) {  // all it may show as the camera moves
        const float x0 = std::min(port.x, t.x), y0 = std::min(port.y, t.y);
        port = {x0, y0, std::max(port.x + port.width, t.x + t.width) - x0, std::max(port.y + port.height, t.y + t.height) - y0};
    }
    const float x0 = std::min(c[0].x, c[1].x), x1 = std::max(c[0].x, c[1].x);
    const float y0 = std::min(c[0].y, c[3].y), y1 = std::max(c[0].y, c[3].y);
    constexpr float kSlack = 1;  // a pixel short of the view's edge still counts as covering it
    if (x0 > port.x + kSlack || y0 > port.y + kSlack || x1 < port.x + port.width - kSlack ||
        y1 < port.y + port.height - kSlack)
        return false;
    // The view and the filter's reach beyond it, within the quad, in the picture's own terms.
    auto u = [&](float x) {
        const float a = std::clamp((x - c[0].x) / across, 0.0f, 1.0f);
        return u1 > u0 ? a : 1 - a;
    };
    auto v = [&](float y) {
        const float b = std::clamp((y - c[0].y) / down, 0.0f, 1.0f);
        return v1 > v0 ? b : 1 - b;
    };
    const float ua = u(port.x - kFilterReach), ub = u(port.x + port.width + kFilterReach);
    const float va = v(port.y - kFilterReach), vb = v(port.y + port.height + kFilterReach);
    shown = {std::min(ua, ub), std::min(va, vb), std::abs(ub - ua), std::abs(vb - va)};
    return true;
}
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
    const bool turning = PictureTexture::TurnsAhead(gameObject());
    const float detail = ctx.renderer.DetailFor(corners, turning);
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;  // v0 is the image's top row
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    Rect shown;
    const bool covers = !turning && ShownPart(ctx.view, corners, u0, u1, v0, v1, shown);
    const Texture* texture = picture_.Get(ctx, image, pixels * detail, &gameObject(), covers ? &shown : nullptr);
    if (!texture) return;  // missing (reported by the library) or still being made

    const Rgba8 tint = ToRgba8(color);
    // Corners as the list wants them: top-left, top-right, bottom-right, bottom-left; where the
    // texture holds only a part of the picture, the corners of that part.
    Vec2 at[4] = {corners[0], corners[1], corners[2], corners[3]};
    const Rect held = picture_.heldPart();
    if (held.width < 1 || held.height < 1) {
        const Vec2 across = corners[1] - corners[0], down = corners[3] - corners[0];
        auto place = [&](float u, float v) {  // a point of the picture (u right, v down from its top-left)
            const float a = u1 > u0 ? u : 1 - u, b = v1 > v0 ? v : 1 - v;
            return corners[0] + across * a + down * b;
        };
        const float lo[2] = {held.x, held.y}, hi[2] = {held.x + held.width, held.y + held.height};
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int i = 0; i < 4; ++i) at[i] = place(us[i] > 0 ? hi[0] : lo[0], vs[i] > 0 ? hi[1] : lo[1]);
    }
    const Vertex quad[4] = {{at[0], tint, {u0, v0}},
                            {at[1], tint, {u1, v0}},
                            {at[2], tint, {u1, v1}},
                            {at[3], tint, {u0, v1}}};
    ctx.list.AddQuad(texture, quad);
}

}  // namespace ws
