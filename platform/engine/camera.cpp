/*
 * Turns a position, an orthographic size and a screen size into the visible world rectangle, the
 * pixel rectangle showing it, and the conversions between the two. Both conversions use the same
 * viewport and half sizes, so one undoes the other up to rounding. The enabled cameras and the
 * screen size are held as world services: OnEnable and OnDisable maintain the list, and Main picks
 * from it.
 */
#include "platform/engine/camera.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/engine/world.h"

namespace ws {

namespace {

// The cameras of a world in the order they were enabled (a world service).
struct CameraList {
    std::vector<Ref<Camera>> enabled;
};

CameraList& ListOf(World& world) {
    if (auto* l = world.Service<CameraList>()) return *l;
    auto made = std::make_shared<CameraList>();
    // Taken before the move below empties the pointer.
    CameraList& ref = *made;
    world.Provide<CameraList>(std::move(made));
    return ref;
}

float AspectOf(ScreenSize s) {
    // Raising each side to at least 1 keeps a 0 x 0 screen from dividing by zero.
    return static_cast<float>(std::max(s.width, 1)) / static_cast<float>(std::max(s.height, 1));
}

// The shape the view takes on this screen.
float ViewAspectOf(ScreenSize s) {
    return std::clamp(AspectOf(s), CameraView::kNarrowestAspect, CameraView::kWidestAspect);
}

}  // namespace

// --- CameraView ---

float CameraView::halfHeight() const {
    // On a narrow screen the height grows until the play area's width fits: at 4:3 and size 5 it
    // is 5 * 1.78 / 1.333 = 6.675, which makes halfWidth 8.9. A wider screen keeps 5.
    return orthographicSize * std::max(1.0f, kPlayAreaAspect / ViewAspectOf(screen));
}

float CameraView::halfWidth() const { return halfHeight() * ViewAspectOf(screen); }

Rect CameraView::visibleArea() const {
    const float hw = halfWidth(), hh = halfHeight();
    return {position.x - hw, position.y - hh, 2 * hw, 2 * hh};
}

Rect CameraView::viewport() const {
    const float w = static_cast<float>(std::max(screen.width, 1));
    const float h = static_cast<float>(std::max(screen.height, 1));
    const float aspect = ViewAspectOf(screen);
    // A 2520 x 720 screen is clamped to 21:9, so the view is 1680 wide with bars of 420 on both
    // sides.
    if (aspect * h < w) {  // wider than the view: bars left and right
        const float vw = aspect * h;
        return {(w - vw) * 0.5f, 0, vw, h};
    }
    // The min absorbs rounding in w / aspect, which could otherwise push the view past the
    // screen's edge.
    const float vh = std::min(h, w / aspect);  // taller: bars above and below
    return {0, (h - vh) * 0.5f, w, vh};
}

bool CameraView::letterboxed() const {
    const Rect v = viewport();
    // Half a pixel of slack keeps such rounding from counting as bars.
    return v.width + 0.5f < static_cast<float>(screen.width) || v.height + 0.5f < static_cast<float>(screen.height);
}

Vec3 CameraView::ScreenToWorld(Vec3 p) const {
    const Rect v = viewport();
    // Maps the viewport to -1..1, then scales by the half size: at 1920 x 1080, size 5 and camera
    // x 0, pixel 1440 gives 0.5 and so x 4.45. A pixel in the bars lands outside the visible area.
    return {position.x + ((p.x - v.x) / v.width * 2 - 1) * halfWidth(),
            position.y + ((p.y - v.y) / v.height * 2 - 1) * halfHeight(), position.z + p.z};
}

Vec3 CameraView::WorldToScreen(Vec3 p) const {
    const Rect v = viewport();
    return {v.x + ((p.x - position.x) / halfWidth() + 1) * 0.5f * v.width,
            v.y + ((p.y - position.y) / halfHeight() + 1) * 0.5f * v.height, p.z - position.z};
}

// --- Camera ---

void Camera::Describe(TypeInfo<Camera>& t) {
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("background", &Camera::background);
    t.AfterLoad(&Camera::CheckLoaded);
}

bool Camera::CheckLoaded(LoadProblem& problem) {
    // The view divides by it; zero or less shows nothing, or the world upside down.
    constexpr float kMaxSize = 10000;
    // A NaN fails both comparisons, so it is rejected too.
    if (orthographicSize > 0 && orthographicSize <= kMaxSize) return true;
    char got[32];
    std::snprintf(got, sizeof got, "%g", orthographicSize);
    problem.path = "orthographicSize";
    problem.message = std::string("expected half the visible height in world units, above 0 and at most 10000, got ") + got;
    return false;
}

void Camera::OnEnable() { ListOf(world()).enabled.push_back(this); }

void Camera::OnDisable() {
    auto& list = ListOf(world()).enabled;
    // Sweeps out dead handles as well and keeps the others in order, which Main's choice depends
    // on; a camera enabled again goes to the back.
    std::erase_if(list, [this](const Ref<Camera>& c) { return c.get() == this || !c; });
}

Camera* Camera::Main(const World& world) {
    const CameraList* list = world.Service<CameraList>();
    if (!list) return nullptr;
    for (const auto& ref : list->enabled)
        if (Camera* c = ref.get(); c && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

CameraView Camera::MainView(const World& world) {
    if (const Camera* c = Main(world)) return c->View();
    CameraView v;
    v.screen = Screen(world);
    return v;
}

ScreenSize Camera::Screen(const World& world) {
    const ScreenSize* s = world.Service<ScreenSize>();
    return s ? *s : ScreenSize{};
}

void Camera::SetScreen(World& world, ScreenSize size) {
    if (auto* s = world.Service<ScreenSize>()) {
        *s = size;
        return;
    }
    world.Provide<ScreenSize>(std::make_shared<ScreenSize>(size));
}

CameraView Camera::View() const {
    CameraView v;
    v.position = transform().position();
    v.orthographicSize = orthographicSize;
    v.screen = Screen(world());
    return v;
}

}  // namespace ws
