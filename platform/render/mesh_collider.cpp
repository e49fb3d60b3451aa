#include "platform/render/mesh_collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/mesh_quad.h"

namespace ws {

namespace {

// The enabled mesh colliders of a world (a world service).
struct MeshColliders {
    std::vector<Ref<MeshCollider>> enabled;
};

float Determinant(const Affine& a) {
    return a.m[0][0] * (a.m[1][1] * a.m[2][2] - a.m[2][1] * a.m[1][2]) -
           a.m[1][0] * (a.m[0][1] * a.m[2][2] - a.m[2][1] * a.m[0][2]) +
           a.m[2][0] * (a.m[0][1] * a.m[1][2] - a.m[1][1] * a.m[0][2]);
}

}  // namespace

void MeshCollider::Describe(TypeInfo<MeshCollider>& t) { t.Field("layer", &MeshCollider::layer); }

void MeshCollider::OnFirstFrame() {
    // Checked on the first frame: code may add the quad after the collider.
    if (!gameObject().GetComponent<MeshQuad>())
        world().log().Error("a MeshCollider needs a mesh quad on its object; nothing can hit it", &gameObject());
}

void MeshCollider::OnEnable() {
    MeshColliders* list = world().Service<MeshColliders>();
    if (!list) {
        world().Provide<MeshColliders>(std::make_shared<MeshColliders>());
        list = world().Service<MeshColliders>();
    }
    list->enabled.push_back(this);
}

void MeshCollider::OnDisable() {
    if (MeshColliders* list = world().Service<MeshColliders>())
        std::erase_if(list->enabled, [this](const Ref<MeshCollider>& c) { return !c || c.get() == this; });
}

bool MeshCollider::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit) const {
    const MeshQuad* quad = gameObject().GetComponent<MeshQuad>();
    if (!quad || !IsActiveAndEnabled()) return false;
    const Rect r = quad->localRect();
    if (r.width <= 0 || r.height <= 0) return false;
    const Affine& m = transform().LocalToWorld();
    if (std::fabs(Determinant(m)) < 1e-12f) return false;  // a collapsed scale has no surface
    // In the quad's own frame it is the rectangle r in the plane z = 0; an affine map keeps the
    // ray's parameter, so the hit's t holds in both frames.
    const Affine inverse = m.Inverse();
    const Vec3 o = inverse.Apply(origin), d = inverse.ApplyVector(direction);
    if (std::fabs(d.z) < 1e-9f) return false;  // seen edge-on
    const float t = -o.z / d.z;
    if (t < 0) return false;
    const Vec3 local = o + d * t;
    const float u = (local.x - r.x) / r.width, v = (local.y - r.y) / r.height;
    if (u < 0 || u > 1 || v < 0 || v > 1) return false;
    hit.point = m.Apply({local.x, local.y, 0});
    hit.textureCoord = {u, v};
    hit.distance = t * direction.Length();
    hit.collider = this;
    return true;
}

bool MeshCollider::Raycast(const CameraView& view, Vec2 screenPoint, RaycastHit& hit) const {
    return Raycast(view.ScreenToWorld({screenPoint.x, screenPoint.y, 0}), {0, 0, 1}, hit);
}

bool MeshCollider::RaycastAll(const World& world, const CameraView& view, Vec2 screenPoint, RaycastHit& hit,
                              uint32_t layerMask) {
    const MeshColliders* list = world.Service<MeshColliders>();
    if (!list) return false;
    bool any = false;
    for (const Ref<MeshCollider>& ref : list->enabled) {
        const MeshCollider* c = ref.get();
        if (!c || c->layer < 0 || c->layer > 31 || !(layerMask & (1u << c->layer))) continue;
        RaycastHit h;
        if (c->Raycast(view, screenPoint, h) && (!any || h.distance < hit.distance)) {
            hit = h;
            any = true;
        }
    }
    return any;
}

}  // namespace ws
