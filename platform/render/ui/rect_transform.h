#pragma once
// Where a UI element sits in its parent's rectangle. Scene files write it as an object key:
//
//   "rect": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [420, 120] },
//   "position": [40, -40]
//
// Anchors are fractions of the parent's rectangle ((0, 0) its bottom-left corner, (1, 1) its
// top-right). With both anchors on one point the element has the fixed `size`; with anchors apart
// it stretches with the parent and `size` is added to the anchored span (negative insets it).
// The element's pivot sits at the anchors' reference point (the point at `pivot` of the anchor
// rectangle) moved by the object's local position: an element's "position" is its anchored
// position, in canvas units, so a tween that moves the object moves the element. The object's
// local scale and turn about z scale and turn the element, and its children, about the pivot.
//
// An element without a RectTransform fills its parent's rectangle.

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_registry.h"

namespace ws::ui {

class RectTransform : public Component {
public:
    // --- authored fields ---
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};   // 0..1 of the element's own rectangle
    Vec2 size{100, 100};      // canvas units; added to the anchor span

    static void Describe(TypeInfo<RectTransform>& t);

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);

    // Where the element goes inside a parent rectangle (in the parent's local units): the pivot's
    // position there, before the object's local position is added, and the element's size.
    struct Placement {
        Vec2 pivotPosition;
        Vec2 size;
    };
    Placement PlaceIn(const Rect& parent) const;
};

}  // namespace ws::ui
