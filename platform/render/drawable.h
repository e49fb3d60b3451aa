#pragma once
// The base of everything drawn in the world pass: sprites, particles, lines, meshes. The render
// system collects the active and enabled drawables each frame, sorts them by sorting layer, then
// order in layer, then hierarchy order, culls them against the camera and calls Draw.

#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/type_registry.h"
#include "platform/render/draw_list.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/view.h"

namespace ws {

class ImageLibrary;
class Fonts;

// What a drawable gets to draw with, for one frame.
struct DrawContext {
    Renderer& renderer;
    DrawList& list;
    const View& view;
    ImageLibrary& images;
    Fonts* fonts = nullptr;  // null when no font backend is present
    uint64_t frame = 0;      // the world's frame: drawn twice in one (a capture), it is the same

    // A world point in output pixels.
    Vec2 ToPixel(Vec3 world) const { return view.WorldToPixel(world.xy()); }
};

class Drawable : public Component, public SortKeySource {
public:
    // --- authored fields ---
    SortingLayer layer = SortingLayer::Default;
    int order = 0;

    static void Describe(TypeInfo<Drawable>& t);  // "layer", "order"

    // An unknown name is an error in the log and leaves the layer as it was.
    void SetSortingLayer(std::string_view name);
    std::string_view sortingLayerName() const { return SortingLayers::NameOf(layer); }
    void SetSortingOrder(int o) { order = o; }
    SortKey sortKey() const override { return SortingLayers::KeyOf(layer, order); }

    // World-space axis-aligned bounds of what it draws; false when it draws nothing (then it is
    // skipped). A drawable without finite bounds answers a huge rectangle.
    virtual bool WorldBounds(Rect& out) const = 0;
    // Called only when the bounds meet the view.
    virtual void Draw(DrawContext& context) = 0;
};

}  // namespace ws
