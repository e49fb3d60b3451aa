/*
 * Recomputes the layout for every query and every draw. Hit tests, element rectangles, the back
 * key and drawing go through Walk, which has CollectLayers work out the viewport, safe area and
 * sorted layers, then visits parents before children. Each visit receives a frame: a rectangle in
 * the element's own units and a transform to output pixels. Visits follow draw order, so the last
 * match is the topmost. The areas and layers are shared scratch, so a visitor must not start
 * another walk. RoutePointer builds on the hit test and keeps unfinished presses between calls.
 */
#include "platform/render/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/safe_area.h"
#include "platform/engine/world.h"
#include "platform/render/small_sort.h"
#include "platform/render/ui/back_key.h"
#include "platform/render/ui/button.h"
#include "platform/render/ui/canvas.h"
#include "platform/render/ui/rect_transform.h"

namespace ws::ui {

// Repeated calls find the existing system, and inEventSystem_ keeps it from being added as a hit
// tester twice.
UiSystem& UiSystem::Install(World& world) {
    UiSystem* ui = world.FindSystem<UiSystem>();
    if (!ui) ui = &world.AddSystem(std::make_unique<UiSystem>(world));
    if (!ui->inEventSystem_) {
        EventSystem::Of(world).AddHitTester(*ui, 0);
        ui->inEventSystem_ = true;
    }
    // Asked again each time: the render system may come after the first canvas.
    if (auto* render = world.FindSystem<RenderSystem>()) render->AddScreenPass(ui);
    return *ui;
}

UiSystem* UiSystem::Find(const World& world) { return world.FindSystem<UiSystem>(); }

void UiSystem::Add(Canvas& canvas) {
    // Kept once however often it is added; a second entry would be laid out and drawn again.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void UiSystem::Remove(Canvas& canvas) {
    // Also sweeps out references whose canvas no longer exists.
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

PixelSize UiSystem::LayoutSize() const {
    if (const Renderer* r = world_.Service<Renderer>()) return r->OutputSize();
    const ScreenSize s = Camera::Screen(world_);
    return {s.width, s.height};
}

Vec2 UiSystem::ToLayout(Vec2 p, PixelSize layout) const {
    // Input is in screen pixels as the backend reports them; they match the output except on a
    // backend that has not told the camera its size, where the proportion still holds.
    const ScreenSize s = Camera::Screen(world_);
    // With a 1080x2400 screen and a 540x1200 layout both factors are 0.5, so (200, 400) becomes
    // (100, 1200 - 200) = (100, 1000). A screen without a size leaves the point unscaled.
    const float kx = s.width > 0 ? static_cast<float>(layout.width) / static_cast<float>(s.width) : 1;
    const float ky = s.height > 0 ? static_cast<float>(layout.height) / static_cast<float>(s.height) : 1;
    return {p.x * kx, static_cast<float>(layout.height) - p.y * ky};
}

UiFrame UiSystem::RootFrame(const Canvas& c) const {
    const float k = c.ScaleFor({static_cast<int>(std::lround(area_.width)), static_cast<int>(std::lround(area_.height))});
    // Canvas units (y up, from the safe area's bottom-left corner) to output pixels (y down).
    Affine root;
    root.m[0][0] = k;
    root.m[1][1] = -k;
    // At k = 2, an area 1080x2000 at (0, 100) gives a 540x1000 rectangle; unit (0, 0) lands on
    // pixel (0, 2100) and the top edge, y = 1000, on pixel row 100.
    root.t = {area_.x, area_.y + area_.height, 0};
    return {{0, 0, area_.width / k, area_.height / k}, root};
}

UiFrame UiSystem::Place(GameObject& o, const UiFrame& parentFrame, bool visual) const {
    const Rect& parentRect = parentFrame.rect;
    // Defaults for an element without a RectTransform: the parent's full size, placed and pivoted
    // at its centre.
    Vec2 pivotPosition{parentRect.x + parentRect.width * 0.5f, parentRect.y + parentRect.height * 0.5f};
    Vec2 size{parentRect.width, parentRect.height};
    Vec2 pivot{0.5f, 0.5f};
    float fitted = 1;
    if (const RectTransform* rt = o.GetComponent<RectTransform>()) {
        const RectTransform::Placement p = rt->PlaceIn(parentRect);
        pivotPosition = p.pivotPosition;
        size = p.size;
        pivot = rt->pivot;
        fitted = p.scale;
    }
    const Transform& t = o.transform();
    Vec3 scale = t.localScale() * fitted;
    // The feedback scale applies to drawing alone, so a button's hit area stays steady while its
    // picture changes size under the pointer.
    if (visual)
        if (const Button* b = o.GetComponent<Button>()) scale = scale * b->feedbackScale();
    const Vec2 offset = t.localPosition().xy();
    const Affine local = Affine::Trs({pivotPosition.x + offset.x, pivotPosition.y + offset.y, 0},
                                     {0, 0, t.localEulerAngles().z}, {scale.x, scale.y, 1});
    // The pivot is the origin of the element's own units, so rotation and scale turn about it. A
    // 200x100 element with pivot (0.5, 0) spans x from -100 to 100 and y from 0 to 100.
    return {{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}, parentFrame.toPixels * local};
}

// Climbs by recursion to the outermost canvas, takes its root frame, then places each element on
// the way back down. It fails if there is no canvas at the top. RootFrame reads area_, so
// CollectLayers must have set that first.
bool UiSystem::FrameOf(GameObject& o, bool visual, UiFrame& out) const {
    Transform* up = o.transform().parent();
    GameObject* parent = up ? &up->gameObject() : nullptr;
    if (!parent || !parent->GetComponentInParent<Canvas>()) {
        const Canvas* c = o.GetComponent<Canvas>();
        if (!c) return false;
        out = RootFrame(*c);
        return true;
    }
    UiFrame parentFrame;
    if (!FrameOf(*parent, visual, parentFrame)) return false;
    out = Place(o, parentFrame, visual);
    return true;
}

UiFrame UiSystem::Bled(const GameObject& o, const UiFrame& frame) const {
    const RectTransform* rt = o.GetComponent<RectTransform>();
    if (!rt || !rt->bleed) return frame;
    // The safe area and the screen in the element's own units.
    const Affine toLocal = frame.toPixels.Inverse();
    auto local = [&](const Rect& px) {
        // Two opposite corners are enough, but the y flip swaps which is lower, hence the minimum
        // and absolute difference.
        const Vec3 a = toLocal.Apply({px.x, px.y, 0}), b = toLocal.Apply({px.x + px.width, px.y + px.height, 0});
        return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    };
    const Rect safe = local(area_);
    const Rect screen = local(viewport_);
    constexpr float kTouching = 0.5f;  // canvas units
    const Rect& r = frame.rect;
    float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
    // Edges are tested one by one, so a bar along the top can reach the screen's top without
    // growing downwards. If the safe area starts at 0 and the screen at -60, an edge at 0.2 moves
    // to -60 while one at 10 stays.
    if (std::fabs(x0 - safe.x) < kTouching) x0 = screen.x;
    if (std::fabs(x1 - (safe.x + safe.width)) < kTouching) x1 = screen.x + screen.width;
    if (std::fabs(y0 - safe.y) < kTouching) y0 = screen.y;
    if (std::fabs(y1 - (safe.y + safe.height)) < kTouching) y1 = screen.y + screen.height;
    return {{x0, y0, x1 - x0, y1 - y0}, frame.toPixels};
}

void UiSystem::CollectLayers(PixelSize layout, bool visual) {
    CameraView view = Camera::MainView(world_);
    // Replaces the reported screen size with the layout's, so the viewport comes out in the pixels
    // being laid out.
    view.screen = {layout.width, layout.height};
    const Rect port = view.viewport();  // y up: flipped to y down
    // In a layout 2400 high, a viewport at y = 100 with height 2000 starts 300 pixels from the
    // top.
    viewport_ = {port.x, static_cast<float>(layout.height) - port.y - port.height, port.width, port.height};
    area_ = SafeArea::Of(world_).Compute({layout.width, layout.height});
    // An area under one pixel would collapse the layout, so the whole viewport stands in for it.
    if (area_.width < 1 || area_.height < 1) area_ = viewport_;
    layers_.clear();
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.get();
        if (!c || !c->IsActiveAndEnabled() || c->gameObject().destroyRequested()) continue;
        // A canvas inside another is laid out as one of its elements, drawn with it unless it
        // sorts itself.
        const Transform* up = c->transform().parent();
        const bool nested = up && up->gameObject().GetComponentInParent<Canvas>();
        if (nested && !c->overrideSorting) continue;
        Layer layer{ref, {}};
        if (!nested)
            layer.frame = RootFrame(*c);
        else if (!FrameOf(c->gameObject(), visual, layer.frame))
            continue;
        layers_.push_back(layer);
    }
    // Canvases with equal sort orders stay in the order they were added.
    StableSortSmall(layers_, [](const Layer& a, const Layer& b) { return a.canvas->sortOrder < b.canvas->sortOrder; });
}

template <class Visit>
void UiSystem::WalkElement(GameObject& o, const UiFrame& parent, bool visual, Visit& visit) {
    // Returning here drops the whole subtree, not just this element.
    if (!o.activeInHierarchy() || o.destroyRequested()) return;
    // Must agree with CollectLayers: an enabled overriding canvas is visited there as a layer, and
    // visiting it here too would draw it twice. A disabled one is no layer, so its elements stay
    // in this walk.
    if (const Canvas* c = o.GetComponent<Canvas>(); c && c->overrideSorting && c->IsActiveAndEnabled())
        return;  // a layer of its own
    const UiFrame frame = Place(o, parent, visual);
    // The visitor gets the bled frame, but children are placed in the plain one, so a backdrop
    // reaching under a banner does not drag its contents there.
    visit(o, Bled(o, frame));
    for (Transform* child : o.transform().children()) WalkElement(child->gameObject(), frame, visual, visit);
}

template <class Visit>
void UiSystem::Walk(PixelSize layout, bool visual, Visit&& visit) {
    CollectLayers(layout, visual);
    for (const Layer& layer : layers_) {
        Canvas* c = layer.canvas.get();
        if (!c) continue;
        GameObject& o = c->gameObject();
        // The canvas object already has its frame, so it is visited directly; WalkElement would
        // turn back at an overriding canvas.
        visit(o, Bled(o, layer.frame));
        for (Transform* child : o.transform().children()) WalkElement(child->gameObject(), layer.frame, visual, visit);
    }
}

GameObject* UiSystem::HitTest(Vec2 screenPoint) {
    const PixelSize layout = LayoutSize();
    const Vec2 p = ToLayout(screenPoint, layout);
    GameObject* top = nullptr;  // the last hit in draw order is the one on top
    Walk(layout, false, [&](GameObject& o, const UiFrame& frame) {
        bool target = false;
        for (const auto& c : o.components()) {
            const auto* g = c->As<const Graphic>();
            if (g && g->raycastTarget && g->enabled()) {
                target = true;
                break;
            }
        }
        if (!target) return;
        // Testing in the element's own units makes rotated and scaled elements hit by their true
        // shape, not their bounds.
        const Vec3 local = frame.toPixels.Inverse().Apply({p.x, p.y, 0});
        if (frame.rect.Contains(local.xy())) top = &o;
    });
    return top;
}

bool UiSystem::ScreenRectOf(const GameObject& element, Rect& out) {
    const PixelSize layout = LayoutSize();
    bool found = false;
    Walk(layout, false, [&](GameObject& o, const UiFrame& frame) {
        if (&o != &element) return;
        const Rect& r = frame.rect;
        const Vec2 corners[4] = {frame.Pixel(r.x, r.y), frame.Pixel(r.x + r.width, r.y),
                                 frame.Pixel(r.x + r.width, r.y + r.height), frame.Pixel(r.x, r.y + r.height)};
        float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        // A rotated element's corners may lie in any order, so the bounds are taken over all four.
        for (const Vec2& c : corners) {
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        }
        // Back from layout pixels (y down) to screen pixels (y up).
        const ScreenSize s = Camera::Screen(world_);
        const float kx = layout.width > 0 ? static_cast<float>(s.width) / static_cast<float>(layout.width) : 1;
        const float ky = layout.height > 0 ? static_cast<float>(s.height) / static_cast<float>(layout.height) : 1;
        // The lower edge in layout pixels becomes the rectangle's y. With a 1200-high layout on a
        // 2400-high screen, rows 1000 to 1100 give y = (1200 - 1100) * 2 = 200 and height 200.
        out = {x0 * kx, (static_cast<float>(layout.height) - y1) * ky, (x1 - x0) * kx, (y1 - y0) * ky};
        found = true;
    });
    return found;
}

Button* UiSystem::ButtonAt(Vec2 screenPoint) {
    GameObject* hit = HitTest(screenPoint);
    // Climbs from the hit object, so pressing a label inside a button finds the button. An enabled
    // button that is not interactable still ends the climb, which keeps the press from a button
    // further up.
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        GameObject& o = t->gameObject();
        for (const auto& c : o.components())
            if (auto* b = c->As<Button>(); b && b->IsActiveAndEnabled()) return b;
    }
    return nullptr;
}

BackKey* UiSystem::TopmostBackKey() {
    BackKey* top = nullptr;  // the last in draw order is the one on top
    Walk(LayoutSize(), false, [&](GameObject& o, const UiFrame&) {
        if (BackKey* b = o.GetComponent<BackKey>(); b && b->IsActiveAndEnabled()) top = b;
    });
    return top;
}

void UiSystem::RoutePointer(World& world) {
    InputState& input = InputState::Install(world);
    if (input.backKeyReleased())
        if (BackKey* back = TopmostBackKey()) {
            // Taken before Back runs, and only when a BackKey was found; otherwise the release
            // stays in the input state.
            input.TakeBackKey();
            back->Back();
        }
    // Copied: a click may change what the input state holds.
    const std::vector<PointerEvent> pointers = InputState::Of(world).pointers();
    // Presses whose pointer is gone without an end are dropped unclicked.
    for (size_t i = 0; i < presses_.size();) {
        const Press& p = presses_[i];
        const bool live = std::any_of(pointers.begin(), pointers.end(), [&](const PointerEvent& e) {
            // Both fields identify a pointer, since a mouse and a finger could carry the same
            // number.
            return e.fingerId == p.finger && e.isMouse == p.mouse;
        });
        if (live) {
            ++i;
            continue;
        }
        // Copied out because the erase invalidates p. The entry goes before EndPress, so the list
        // is settled by the time the button reacts.
        const Ref<Button> button = p.button;
        presses_.erase(presses_.begin() + static_cast<long>(i));
        if (Button* b = button.get()) b->EndPress(false);
    }
    for (const PointerEvent& e : pointers) {
        auto it = std::find_if(presses_.begin(), presses_.end(),
                               [&](const Press& p) { return p.finger == e.fingerId && p.mouse == e.isMouse; });
        if (e.phase == PointerPhase::Began) {
            // A pointer going down again without having ended closes its old press unclicked,
            // leaving one entry per pointer.
            if (it != presses_.end()) {
                const Ref<Button> stale = it->button;
                presses_.erase(it);
                if (Button* b = stale.get()) b->EndPress(false);
            }
            Button* b = ButtonAt(e.position);
            EventSystem& events = EventSystem::Of(world);
            // Pressing the button that is already selected keeps the selection, without a pass
            // through null.
            if (events.selected() && (!b || events.selected() != &b->gameObject())) events.SetSelected(nullptr);
            if (b && b->IsInteractable()) {
                presses_.push_back({e.isMouse, e.fingerId, b});
                events.SetSelected(&b->gameObject());
                b->BeginPress();
            }
            continue;
        }
        if (it == presses_.end()) continue;
        const Ref<Button> button = it->button;
        Button* b = button.get();
        if (e.held()) {
            // Sliding off does not end the press; sliding back before lifting can still click.
            if (b) b->SetPointerInside(ButtonAt(e.position) == b);
            continue;
        }
        presses_.erase(it);
        if (!b) continue;
        // Checked afresh at the lift, because the button may have been covered or made
        // non-interactable since the press. An end in another phase does not click.
        const bool click = e.phase == PointerPhase::Ended && ButtonAt(e.position) == b && b->IsInteractable();
        b->EndPress(click);
    }
}

void UiSystem::DrawScreen(World& /*world*/, DrawContext& ctx) {
    Walk(ctx.renderer.OutputSize(), true, [&](GameObject& o, const UiFrame& frame) {
        // Several graphics on one object are drawn in component order, the later over the earlier.
        for (const auto& c : o.components())
            if (auto* g = c->As<Graphic>(); g && g->enabled()) g->DrawUi(ctx, frame);
    });
}

}  // namespace ws::ui
