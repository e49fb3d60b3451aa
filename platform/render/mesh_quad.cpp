/*
 * Draws a textured, tinted rectangle placed by its object's transform, and holds the material
 * whose texture it shows. Draw asks material() for the texture, which loads the authored picture
 * on first use, and takes its corners from WorldVertices, as WorldBounds does.
 */
#include "platform/render/mesh_quad.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/image_library.h"

namespace ws {

bool Material::HasProperty(std::string_view name) const {
    return std::any_of(textures_.begin(), textures_.end(), [&](const auto& p) { return p.first == name; });
}

TexturePtr Material::GetTexture(std::string_view name) const {
    for (const auto& [property, t] : textures_)
        if (property == name) return t;
    return nullptr;
}

// Replaces the texture of a property the material already has; an unknown name adds nothing and
// returns false.
bool Material::SetTexture(std::string_view name, TexturePtr texture) {
    for (auto& [property, t] : textures_) {
        if (property != name) continue;
        t = std::move(texture);
        return true;
    }
    return false;
}

void MeshQuad::Describe(TypeInfo<MeshQuad>& t) {
    t.Inherit<Drawable>();
    t.Field("width", &MeshQuad::width);
    t.Field("height", &MeshQuad::height);
    t.Field("texture", &MeshQuad::texture);
    t.Field("textureSize", &MeshQuad::textureSize);
    t.Field("color", &MeshQuad::color);
}

Material& MeshQuad::material() {
    if (textureLoaded_) return material_;
    // Set before the attempt, so a failed load is not repeated and reported on every Draw. A later
    // change to `texture` is not picked up here.
    textureLoaded_ = true;
    if (texture.empty() || material_.mainTexture()) return material_;
    ImageLibrary* images = world().Service<ImageLibrary>();
    Renderer* renderer = world().Service<Renderer>();
    if (!images || !renderer) {
        world().log().Error("mesh texture " + texture + " cannot be loaded without a renderer", &gameObject());
        return material_;
    }
    Image pixels;
    // Negative sizes become 0 and fractions are cut off; a zero size lets an SVG load at its own
    // size. LoadImage works on the calling thread, so the first call can take a while.
    const PixelSize size{static_cast<int>(std::max(0.0f, textureSize.x)), static_cast<int>(std::max(0.0f, textureSize.y))};
    if (!images->LoadImage(texture, size, pixels) || pixels.empty()) return material_;  // reported by the library
    material_.SetTexture(Material::kMainTexture, renderer->CreateTexture(pixels));
    return material_;
}

void MeshQuad::WorldVertices(Vec3 (&out)[4]) const {
    const Rect r = localRect();
    const Affine& m = transform().LocalToWorld();
    // The order is bottom-left, top-left, top-right, bottom-right in the quad's own frame; Draw
    // relies on it to pair corners with texture coordinates.
    out[0] = m.Apply({r.x, r.y, 0});
    out[1] = m.Apply({r.x, r.y + r.height, 0});
    out[2] = m.Apply({r.x + r.width, r.y + r.height, 0});
    out[3] = m.Apply({r.x + r.width, r.y, 0});
}

bool MeshQuad::WorldBounds(Rect& out) const {
    if (width <= 0 || height <= 0 || color.a <= 0) return false;
    Vec3 v[4];
    WorldVertices(v);
    // The box is upright even if the quad is turned: a 2 by 2 quad rotated 45 degrees about z
    // gives about 2.83 by 2.83.
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (const Vec3& p : v) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

void MeshQuad::Draw(DrawContext& ctx) {
    const TexturePtr& t = material().mainTexture();
    Vec3 v[4];
    WorldVertices(v);
    const Rgba8 c = ToRgba8(color);
    // The renderer's v runs down from the top row: the quad's top edge is renderer v = 0.
    const Vertex quad[4] = {{ctx.ToPixel(v[1]), c, {0, 0}},
                            {ctx.ToPixel(v[2]), c, {1, 0}},
                            {ctx.ToPixel(v[3]), c, {1, 1}},
                            {ctx.ToPixel(v[0]), c, {0, 1}}};
    ctx.list.AddQuad(t.get(), quad);
}

}  // namespace ws
