#pragma once
// The root of a screen-space interface, drawn over the world. Its children are UI elements
// (RectTransform, Image, RawImage, Text, Button) laid out in canvas units: the canvas is its
// reference resolution scaled to the screen, matching the width (match 0), the height (match 1)
// or a blend of the two in log space, so a 1080-unit-high layout fills any screen the same way.
//
//   { "name": "Canvas", "canvas": { "referenceResolution": [1920, 1080], "match": 0.5 },
//     "children": [ ... ] }
//
// Canvases draw in `sortOrder` (higher on top), and the pointer reaches the one on top first. A
// canvas inside another is one more element of the outer one, unless it has `overrideSorting`:
// then it is laid out where it sits in the outer one but drawn, and hit, at its own sortOrder,
// above (or below) everything of lower order whatever its place in the scene. That is how the
// panels that must cover every control of a scene do it (pause, exit box, privacy panel):
//
//   { "name": "Pause panel", "canvas": { "overrideSorting": true, "sortOrder": 100 }, ... }
//
// A root canvas is laid out in the safe area (safe_area.h): the screen less what ads cover.

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_registry.h"
#include "platform/render/renderer.h"

namespace ws::ui {

class Canvas : public Component {
public:
    // --- authored fields ---
    Vec2 referenceResolution{1920, 1080};
    float match = 0.5f;  // 0: follow the width, 1: follow the height
    int sortOrder = 0;
    bool overrideSorting = false;  // nested: drawn at its own sortOrder

    static void Describe(TypeInfo<Canvas>& t);

    // Screen pixels per canvas unit on a screen of this size.
    float ScaleFor(PixelSize screen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool CheckLoaded(LoadProblem& problem);
};

}  // namespace ws::ui
