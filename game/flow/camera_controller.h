#pragma once
// Sideways panning of a scene wider than the screen: the camera follows a swipe one to one, in
// the opposite direction, and never shows past the ends of the background picture. Drag
// components freeze it (`stop`) while an item is carried.

#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

template <class T>
struct TypeInfo;

class CameraController : public Component {
public:
    static Ref<CameraController> instance;  // the running scene's, for the drag components

    Ref<Camera> myCamera;       // the main camera, captured on the first frame
    bool stop = false;          // panning frozen
    float minimum_CameraX = 0;  // limits of the camera's x, from the first frame
    float maximum_CameraX = 0;
    Vec3 TouchStartingPosition;       // screen point where the pan began
    Vec3 currentTouchPosition;        // last screen point of the pan
    Vec3 CameraStartingPostion;       // camera position when the pan began
    Ref<SpriteRenderer> bgTransform;  // the background that bounds the view
    bool onTouchMove = false;         // a pan is in progress

    static void Describe(TypeInfo<CameraController>& t);
    static void ResetForNewRun();

    void OnCreate() override;
    void OnFirstFrame() override;
    void Update() override;

private:
    // The camera's limits from the background's edges, and the travel they give the view.
    void FindLimits();
    void BeginPan(Vec2 screenPoint);
    void Move(Vec2 screenPoint);
};

}  // namespace ws
