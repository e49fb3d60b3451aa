/*
 * Computes an element's size, pivot point and fitting scale from its parent's rectangle, and uses
 * the object's local position as the anchored position.
 */
#include "platform/render/ui/rect_transform.h"

#include <algorithm>

#include "platform/engine/transform.h"

namespace ws::ui {

void RectTransform::Describe(TypeInfo<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("size", &RectTransform::size);
    t.Field("bleed", &RectTransform::bleed);
    t.Field("fitInside", &RectTransform::fitInside);
}

Vec2 RectTransform::anchoredPosition() const { return transform().localPosition().xy(); }

void RectTransform::SetAnchoredPosition(Vec2 p) {
    const Vec3 old = transform().localPosition();
    // Keeps the old z, since an anchored position only covers x and y.
    transform().SetLocalPosition({p.x, p.y, old.z});
}

RectTransform::Placement RectTransform::PlaceIn(const Rect& parent) const {
    const float ax0 = parent.x + anchorMin.x * parent.width, ax1 = parent.x + anchorMax.x * parent.width;
    const float ay0 = parent.y + anchorMin.y * parent.height, ay1 = parent.y + anchorMax.y * parent.height;
    Placement p;
    // In a 1920x1080 parent at the origin, anchors (0, 0) to (1, 1) with size (-40, -40) give
    // 1880x1040, and a centred pivot lands at (960, 540).
    p.size = {ax1 - ax0 + size.x, ay1 - ay0 + size.y};
    p.pivotPosition = {ax0 + (ax1 - ax0) * pivot.x, ay0 + (ay1 - ay0) * pivot.y};
    // The size check keeps the divisions valid. `size` stays unscaled: 600x400 in a 300x300 parent
    // reports scale 0.5.
    if (fitInside && p.size.x > 0 && p.size.y > 0)
        p.scale = std::min({1.0f, parent.width / p.size.x, parent.height / p.size.y});
    return p;
}

}  // namespace ws::ui
