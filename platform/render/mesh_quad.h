#pragma once
// A textured rectangle in the world with a material, for things drawn from a texture that code
// owns and changes: the paint canvas. Scene files write it as an object key:
//
//   "mesh": { "width": 8, "height": 4.5, "texture": "paint/plate.svg", "textureSize": [1024, 576] }
//
// The quad lies in the object's local x-y plane, centred on it, and takes the full transform
// (turned about any axis it is seen at a slant). Texture coordinates (u, v) run from the quad's
// bottom-left corner (0, 0) to its top-right (1, 1): v goes up, so a buffer whose first row is
// its bottom row (a paint canvas's) maps onto it as it is; pictures loaded from files show
// upright.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/drawable.h"
#include "platform/render/renderer.h"

namespace ws {

// The named textures a mesh is drawn with. This quad's material has one property, "_MainTex".
class Material {
public:
    static constexpr const char* kMainTexture = "_MainTex";

    bool HasProperty(std::string_view name) const;
    // Null when the property is empty, or when there is no such property.
    TexturePtr GetTexture(std::string_view name) const;
    // False, and nothing changes, for a property the material does not have.
    bool SetTexture(std::string_view name, TexturePtr texture);
    const TexturePtr& mainTexture() const { return textures_.front().second; }

private:
    std::vector<std::pair<std::string, TexturePtr>> textures_{{kMainTexture, nullptr}};
};

class MeshQuad : public Drawable {
public:
    // --- authored fields ---
    float width = 1;            // local units
    float height = 1;
    std::string texture;        // sprite path put on "_MainTex" when the material is first used
    Vec2 textureSize{0, 0};     // pixels to rasterise an SVG at; 0: its own size
    Color color;                // multiplies the texture

    static void Describe(TypeInfo<MeshQuad>& t);

    // Loads the authored texture the first time it is asked for (a texture set in code first
    // wins). A picture that cannot be loaded leaves the property empty, reported in the log.
    Material& material();

    Rect localRect() const { return {-width * 0.5f, -height * 0.5f, width, height}; }
    // The corners in world space, in vertex order: bottom-left, top-left, top-right, bottom-right.
    void WorldVertices(Vec3 (&out)[4]) const;

    bool WorldBounds(Rect& out) const override;
    void Draw(DrawContext& context) override;

private:
    Material material_;
    bool textureLoaded_ = false;
};

}  // namespace ws
