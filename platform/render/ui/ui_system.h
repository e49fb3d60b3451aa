#pragma once
// The interface's part of the frame, one per world, made by the first canvas: it lays the
// canvases out, draws them over the world (a screen pass of the render system), answers the event
// system's question of what is under the pointer, and routes presses to buttons.
//
// Presses: a pointer going down over a button (the nearest enabled button at or above the
// raycast target it hits) presses it and selects its object in the event system; going down
// anywhere else clears the selection. Lifting the pointer over the same button clicks it; lifting
// it elsewhere, or losing it to the system, does not. The input state asks HitTest before any
// component runs, so a press over the interface never reaches a world collider.

#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/input/event_system.h"
#include "platform/engine/system.h"
#include "platform/render/render_system.h"
#include "platform/render/ui/graphic.h"

namespace ws::ui {

class Button;
class Canvas;

class UiSystem final : public System, public ScreenPass, public UiHitTester {
public:
    // Adds the system to the world unless it is there, and hooks it into the event system and the
    // render system (when the world has one).
    static UiSystem& Install(World& world);
    static UiSystem* Find(const World& world);

    explicit UiSystem(World& world) : world_(world) {}

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);

    // The topmost active raycast target at a screen point (pixels, origin bottom-left, y up).
    GameObject* HitTest(Vec2 screenPoint) override;
    // Where an element lies on the screen (its bounds, in the same coordinates); false when it is
    // not laid out under an active canvas. For players and tests that tap controls.
    bool ScreenRectOf(const GameObject& element, Rect& out);

    void RoutePointer(World& world) override;
    int screenOrder() const override { return 1000; }  // over every world pass
    void DrawScreen(World& world, DrawContext& context) override;

private:
    struct Press {
        bool mouse;
        int finger;
        Ref<Button> button;
    };
    // The output size the interface is laid out for: the renderer's, else the screen's.
    PixelSize LayoutSize() const;
    // A screen point (y up) in layout pixels (y down).
    Vec2 ToLayout(Vec2 screenPoint, PixelSize layout) const;
    template <class Visit>
    void Walk(PixelSize layout, bool visual, Visit&& visit);
    template <class Visit>
    void WalkElement(GameObject& object, const Affine& parent, const Rect& parentRect, bool visual, Visit& visit);
    Button* ButtonAt(Vec2 screenPoint);

    World& world_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<Canvas>> sorted_;  // scratch: this walk's root canvases, in draw order
    std::vector<Press> presses_;
    bool inEventSystem_ = false;
};

}  // namespace ws::ui
