#pragma once
// What a ray from the camera hits on a mesh quad, and where on its texture: the paint canvas turns
// a finger on the screen into a texture pixel this way.
//
//   RaycastHit hit;
//   if (collider->Raycast(*Camera::Main(world()), pointer.position, hit))
//       Stamp(int(hit.textureCoord.x * width), int(hit.textureCoord.y * height));
//
// The collider takes its shape from the MeshQuad on its object. The ray runs from the camera's
// plane through a screen point (pixels, origin bottom-left, y up) along the view, +z.

#include <cstdint>

#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/type_registry.h"

namespace ws {

class MeshCollider;

struct RaycastHit {
    Vec3 point;            // world
    Vec2 textureCoord;     // (u, v), 0..1 from the quad's bottom-left corner
    float distance = 0;    // along the ray, world units
    const MeshCollider* collider = nullptr;
};

class MeshCollider : public Component {
public:
    // --- authored fields ---
    int layer = 0;  // 0..31, for the layer masks of scene-wide ray casts

    static void Describe(TypeInfo<MeshCollider>& t);

    bool Raycast(const CameraView& view, Vec2 screenPoint, RaycastHit& hit) const;
    bool Raycast(const Camera& camera, Vec2 screenPoint, RaycastHit& hit) const {
        return Raycast(camera.View(), screenPoint, hit);
    }
    // A world ray; `direction` need not be of unit length.
    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit) const;

    // The nearest hit among the active colliders whose layer is in `layerMask`.
    static bool RaycastAll(const World& world, const CameraView& view, Vec2 screenPoint, RaycastHit& hit,
                           uint32_t layerMask = 0xffffffffu);

    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace ws
