#pragma once
// The orthographic camera of a 2D scene, and the conversions between screen pixels and world
// points that input and drawing share.
//
// Screen points are in pixels with the origin at the bottom-left corner and y up. The play area
// authored at size 5 (x -8.9..8.9, y -5..5) is always fully visible: on a screen narrower than
// that area (4:3 tablets, and 16:9 by a hair) the view grows vertically, on a wider one (21:9
// phones) horizontally. Sizes scale the area with them: at size h it is ±1.78 h by ±h.
//
// From 4:3 to 21:9 the view fills the screen, so a scene shows exactly what it authors for each
// shape (backdrops cover the widest, x ±11.67 at size 5, and the tallest, y ±6.67). Outside that
// range (a portrait window, a screen wider than 21:9) the view keeps the nearest of those shapes
// and is letterboxed: it fills the largest centred rectangle of that shape, and the bars beside it
// show nothing of the scene (staging areas parked outside the view stay unseen).

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_registry.h"

namespace ws {

struct ScreenSize {
    int width = 1920;
    int height = 1080;
    constexpr bool operator==(const ScreenSize&) const = default;
};

// The maths of one orthographic view, without a scene object: the camera component builds one,
// and so does anything that needs a view when a scene has no camera.
struct CameraView {
    static constexpr float kPlayAreaAspect = 8.9f / 5.0f;  // width over height of the play area
    static constexpr float kNarrowestAspect = 4.0f / 3.0f;
    static constexpr float kWidestAspect = 21.0f / 9.0f;

    Vec3 position{0, 0, -10};
    float orthographicSize = 5;
    ScreenSize screen;

    // Half the visible height and width, in world units, after the aspect policy.
    float halfHeight() const;
    float halfWidth() const;
    Rect visibleArea() const;
    // Where on the screen the view is shown (pixels, origin bottom-left): the whole screen from
    // 4:3 to 21:9, the letterboxed rectangle outside that range.
    Rect viewport() const;
    bool letterboxed() const;
    // (pixel x, pixel y, depth) to a world point; the depth only moves z off the camera's plane.
    Vec3 ScreenToWorld(Vec3 screenPoint) const;
    // A world point to (pixel x, pixel y, depth in front of the camera).
    Vec3 WorldToScreen(Vec3 worldPoint) const;
};

class Camera : public Component {
public:
    float orthographicSize = 5;  // half the height of the play area, in world units
    Color background{0.1f, 0.1f, 0.1f, 1};
    // Where the view may travel (a camera the player pans), as the world rectangle its views
    // together show: pictures keep what lies in it, not only what shows now. Empty: the view
    // stays where it is.
    Rect travel;

    // The main camera: the first camera enabled in the world that is still active and enabled.
    static Camera* Main(const World& world);
    // The main camera's view, or the default view (size 5 at (0, 0, -10)) when there is none.
    static CameraView MainView(const World& world);
    // The screen in pixels, as the backend last reported it (1920 x 1080 until then).
    static ScreenSize Screen(const World& world);
    static void SetScreen(World& world, ScreenSize size);

    CameraView View() const;
    Vec3 ScreenToWorldPoint(Vec3 screenPoint) const { return View().ScreenToWorld(screenPoint); }
    Vec3 WorldToScreenPoint(Vec3 worldPoint) const { return View().WorldToScreen(worldPoint); }

    static void Describe(TypeInfo<Camera>& t);

    void OnEnable() final;
    void OnDisable() final;

private:
    bool CheckLoaded(LoadProblem& problem);
};

}  // namespace ws
