#pragma once
// The interface's part of the frame, one per world, made by the first canvas: it lays the
// canvases out in the safe area (the screen less what ads cover, and less letterbox bars), draws
// them over the world (a screen pass of the render system) in their sort order, nested canvases
// with overrideSorting as layers of their own, answers the event system's question of what is
// under the pointer, routes presses to buttons, and gives the back key to the topmost BackKey.
//
// Presses: a pointer going down over a button (the nearest enabled button at or above the
// raycast target it hits) presses it and selects its object in the event system; going down
// anywhere else clears the selection. Lifting the pointer over the same button clicks it; lifting
// it elsewhere, or losing it to the system, does not. The input state asks HitTest before any
// component runs, so a press over the interface never reaches a world collider.

#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/input/event_system.h"
#include "platform/engine/signal.h"
#include "platform/engine/system.h"
#include "platform/render/render_system.h"
#include "platform/render/ui/graphic.h"

namespace ws::ui {

class BackKey;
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

    // Every click of a button, by a press or in code; listeners (the sound manager) hear it
    // before the button's own calls run.
    Signal<Button&>::Sink buttonClicks() { return buttonClicks_.sink(); }
    void NotifyClick(Button& button) { buttonClicks_.Raise(button); }

private:
    struct Layer {
        Ref<Canvas> canvas;
        UiFrame frame;
    };
    struct Press {
        bool mouse;
        int finger;
        Ref<Button> button;
    };
    // The output size the interface is laid out for: the renderer's, else the screen's.
    PixelSize LayoutSize() const;
    // A screen point (y up) in layout pixels (y down).
    Vec2 ToLayout(Vec2 screenPoint, PixelSize layout) const;
    // The canvases to draw, in order, with the frames their roots are laid out in.
    void CollectLayers(PixelSize layout, bool visual);
    UiFrame RootFrame(const Canvas& canvas) const;
    // Where an element goes in its parent's frame (before any bleed).
    UiFrame Place(GameObject& object, const UiFrame& parent, bool visual) const;
    // The frame of any element, laid out from its root canvas down.
    bool FrameOf(GameObject& object, bool visual, UiFrame& out) const;
    // The frame as drawn and hit: a bleeding backdrop reaches past the safe area to the edges of
    // the scene's view (under banners; not into letterbox bars, where there is no scene).
    UiFrame Bled(const GameObject& object, const UiFrame& frame) const;
    template <class Visit>
    void Walk(PixelSize layout, bool visual, Visit&& visit);
    template <class Visit>
    void WalkElement(GameObject& object, const UiFrame& parent, bool visual, Visit& visit);
    Button* ButtonAt(Vec2 screenPoint);
    BackKey* TopmostBackKey();

    World& world_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Layer> layers_;  // scratch: this walk's canvases, in draw order
    Rect area_;                  // this walk's safe area, output pixels (y down)
    Rect viewport_;              // where the scene is shown: what a bleeding backdrop reaches
    Signal<Button&> buttonClicks_;
    std::vector<Press> presses_;
    bool inEventSystem_ = false;
};

}  // namespace ws::ui
