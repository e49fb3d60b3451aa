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
    CameraList& ref = *made;
    world.Provide<CameraList>(std::move(made));
    return ref;
}

float AspectOf(ScreenSize s) {
    return static_cast<float>(std::max(s.width, 1)) / static_cast<float>(std::max(s.height, 1));
}

}  // namespace

// --- CameraView ---

float CameraView::halfHeight() const {
    return orthographicSize * std::max(1.0f, kPlayAreaAspect / AspectOf(screen));
}

float CameraView::halfWidth() const { return halfHeight() * AspectOf(screen); }

Rect CameraView::visibleArea() const {
    const float hw = halfWidth(), hh = halfHeight();
    return {position.x - hw, position.y - hh, 2 * hw, 2 * hh};
}

Vec3 CameraView::ScreenToWorld(Vec3 p) const {
    const float w = static_cast<float>(std::max(screen.width, 1));
    const float h = static_cast<float>(std::max(screen.height, 1));
    return {position.x + (p.x / w * 2 - 1) * halfWidth(), position.y + (p.y / h * 2 - 1) * halfHeight(),
            position.z + p.z};
}

Vec3 CameraView::WorldToScreen(Vec3 p) const {
    const float w = static_cast<float>(std::max(screen.width, 1));
    const float h = static_cast<float>(std::max(screen.height, 1));
    return {((p.x - position.x) / halfWidth() + 1) * 0.5f * w,
            ((p.y - position.y) / halfHeight() + 1) * 0.5f * h, p.z - position.z};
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
