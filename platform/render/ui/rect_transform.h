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
//
// The root of a canvas is the safe area, so anchors keep clear of ads and letterbox bars. A
// backdrop that should cover the whole scene anyway (a veil, a panel's dimming) sets `bleed`:
// where its rectangle meets an edge of the safe area it carries on to the edge of the scene's view
// (beside and under banners; letterbox bars stay bars); its children are still laid out in its
// rectangle inside the safe area.
//
// A group laid out for a size of its own (a grid of cards) sets `fitInside`: where its parent is
// smaller than it, it is drawn scaled down, its children with it, to fit; it is never scaled up.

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
    bool bleed = false;       // carries on past the safe area's edges to the view's
    bool fitInside = false;   // scaled down to fit its parent where that is smaller

    static void Describe(TypeInfo<RectTransform>& t);

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);

    // Where the element goes inside a parent rectangle (in the parent's local units): the pivot's
    // position there, before the object's local position is added, and the element's size.
    struct Placement {
        Vec2 pivotPosition;
        Vec2 size;
        float scale = 1;  // below 1 where the element is fitted into a smaller parent
    };
    Placement PlaceIn(const Rect& parent) const;
};

}  // namespace ws::ui
