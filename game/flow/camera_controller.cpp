#include "game/flow/camera_controller.h"

#include "platform/engine/game_object.h"
#include "platform/engine/input/event_system.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

Ref<CameraController> CameraController::instance;

void CameraController::Describe(TypeInfo<CameraController>& t) {
    t.Field("myCamera", &CameraController::myCamera);
    t.Field("stop", &CameraController::stop);
    t.Field("minimum_CameraX", &CameraController::minimum_CameraX);
    t.Field("maximum_CameraX", &CameraController::maximum_CameraX);
    t.Field("TouchStartingPosition", &CameraController::TouchStartingPosition);
    t.Field("currentTouchPosition", &CameraController::currentTouchPosition);
    t.Field("CameraStartingPostion", &CameraController::CameraStartingPostion);
    t.Field("bgTransform", &CameraController::bgTransform);
    t.Field("onTouchMove", &CameraController::onTouchMove);
}

void CameraController::ResetForNewRun() { instance = nullptr; }

// At creation already, so that the scene's first frame draws the background for all the view may
// travel over; again on the first frame, for a camera that was not ready then.
void CameraController::OnCreate() {
    instance = this;
    FindLimits();
}

void CameraController::OnFirstFrame() { FindLimits(); }

void CameraController::FindLimits() {
    myCamera = Camera::Main(world());
    if (!myCamera || !bgTransform) return;
    // The visible half width, after the camera's aspect policy: what a view centred at the
    // limit shows up to the background's edge.
    const float halfView = myCamera->View().halfWidth();
    const float bgX = bgTransform->transform().position().x;
    const float bgWidth = bgTransform->bounds().width;
    minimum_CameraX = bgX - bgWidth * 0.5f + halfView;
    maximum_CameraX = bgX + bgWidth * 0.5f - halfView;
    // A background narrower than the view (a scene not drawn for the widest screens) would give
    // limits the wrong way round, and the camera would jump between them: it stays on its middle.
    if (minimum_CameraX > maximum_CameraX) minimum_CameraX = maximum_CameraX = bgX;
    // The views between the limits, so that the background keeps all the player may pan to.
    const float halfHeight = myCamera->View().halfHeight(), y = myCamera->transform().position().y;
    myCamera->travel = {minimum_CameraX - halfView, y - halfHeight, maximum_CameraX - minimum_CameraX + 2 * halfView,
                        2 * halfHeight};
}

void CameraController::Update() {
    const InputState& input = InputState::Of(world());
    if (input.primaryWentDown())
        BeginPan(input.primaryPosition());
    else if (input.primaryWentUp())
        onTouchMove = false;
    else if (onTouchMove)
        Move(input.primaryPosition());
}

void CameraController::BeginPan(Vec2 screenPoint) {
    EventSystem& ui = EventSystem::Of(world());
    if (ui.IsPointerOverUi() || ui.HasSelection() || stop || !myCamera) return;
    TouchStartingPosition = Vec3(screenPoint);
    CameraStartingPostion = myCamera->transform().position();
    onTouchMove = true;
}

// Always measured from where the pan began, so a swipe past a limit must be undone before the
// camera comes back.
void CameraController::Move(Vec2 screenPoint) {
    if (stop || !myCamera) return;
    currentTouchPosition = Vec3(screenPoint);
    const float d = myCamera->ScreenToWorldPoint(currentTouchPosition).x -
                    myCamera->ScreenToWorldPoint(TouchStartingPosition).x;
    float x = CameraStartingPostion.x - d;
    x = x < minimum_CameraX ? minimum_CameraX : (x > maximum_CameraX ? maximum_CameraX : x);
    Transform& camera = myCamera->transform();
    camera.SetPosition({x, camera.position().y, -10});
}

}  // namespace ws
