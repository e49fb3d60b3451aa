/*
 * Registers a canvas with the interface system while it is enabled and works out how many screen
 * pixels one canvas unit covers.
 */
#include "platform/render/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/render/ui/ui_system.h"

namespace ws::ui {

void Canvas::Describe(TypeInfo<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("match", &Canvas::match);
    t.Field("sortOrder", &Canvas::sortOrder);
    t.Field("overrideSorting", &Canvas::overrideSorting);
    t.AfterLoad(&Canvas::CheckLoaded);
}

bool Canvas::CheckLoaded(LoadProblem& problem) {
    // The layout divides by it: a zero side would lay every element out at infinity.
    constexpr float kMaxSide = 100000;
    const Vec2 r = referenceResolution;
    // Written as conditions that must hold, so a NaN side fails them too and is rejected.
    if (r.x > 0 && r.y > 0 && r.x <= kMaxSide && r.y <= kMaxSide) return true;
    char got[64];
    std::snprintf(got, sizeof got, "[%g, %g]", r.x, r.y);
    problem.path = "referenceResolution";
    problem.message = std::string("expected a width and height above 0 and at most 100000, got ") + got;
    return false;
}

float Canvas::ScaleFor(PixelSize screen) const {
    // Sizes set in code do not pass the load check, and a zero side would give an infinite
    // logarithm or a division by zero; scale 1 stands in.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.width <= 0 || screen.height <= 0)
        return 1;
    const float logW = std::log2(static_cast<float>(screen.width) / referenceResolution.x);
    const float logH = std::log2(static_cast<float>(screen.height) / referenceResolution.y);
    // Blending logarithms averages ratios: 1920x1080 on a 3840x1080 screen has ratios 2 and 1, so
    // logs 1 and 0, and match 0.5 gives 2^0.5, about 1.41.
    return std::exp2(Lerp(logW, logH, std::clamp(match, 0.0f, 1.0f)));
}

void Canvas::OnEnable() { UiSystem::Install(world()).Add(*this); }

void Canvas::OnDisable() {
    if (UiSystem* ui = UiSystem::Find(world())) ui->Remove(*this);
}

}  // namespace ws::ui
