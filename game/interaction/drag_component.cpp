/*
 * Carries an object from press to release and lets contact decide the drop. A press stores the
 * start position and the pointer offset, each drag moves the object by them, and a release with
 * the permission still there puts it back. OnTriggerEnter compares the touched object's name with
 * the target's and calls the class's Place. AllowToDrag is read afresh at each step, so a
 * placement that clears it ends the carrying in mid-press. The rules choose the space, the
 * feedback and the contact test.
 */
#include "game/interaction/drag_component.h"

#include "game/audio/sound_manager.h"
#include "game/flow/camera_controller.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/step_actions.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input/pointer.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "platform/render/animator.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

namespace {

constexpr float kTurnSeconds = 0.3f;

// Hidden children too: a part shown later draws on the same layer as the rest of the object.
void SetLayerBelow(GameObject& object, SortingLayer layer) {
    for (SpriteRenderer* sprite : object.GetComponents<SpriteRenderer>()) sprite->layer = layer;
    for (Transform* child : object.transform().children()) SetLayerBelow(child->gameObject(), layer);
}

}  // namespace

void DragComponent::OnPressBegin(const PointerEvent& event) {
    if (!AllowToDrag) return;
    carried_ = true;
    if (rules_.freezesShopCamera) FreezeShopCamera(true);
    pos = Position();
    // Keeps the grip point: an object at (2, 1) pressed at (1.5, 1.2) gives (0.5, -0.2), and
    // adding that to the pointer on each drag stops the object from jumping to the finger.
    OffSet = pos - event.WorldPoint(screenPoint.z);
    if (rules_.dragLayer) SetSpritesLayer(SortingLayer::Drag_Layer);
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayEffect(sound->buttonClick);
    if (rules_.heldFeedback) SetAnimatorEnabled(false);
    // While the press lasts the pointer shows where the object must go; for a tool, where its
    // handle goes so that its working end lands on the target.
    if (GameObject* target = DragTarget()) PointHint(*target, WorkingEndOffset());
    if (rules_.heldFeedback) StartHeldFeedback();
    if (rules_.turnsUpright) world().tweens().Rotate(gameObject(), {0, 0, 0}, kTurnSeconds);
}

void DragComponent::OnPressDrag(const PointerEvent& event) {
    if (!AllowToDrag) return;
    const Vec3 point = event.WorldPoint(screenPoint.z);
    // The depth is set to 0 while dragging, and the class's clamp has the last word on the
    // position.
    SetPosition(ClampDrag({point.x + OffSet.x, point.y + OffSet.y, 0}));
}

void DragComponent::OnPressEnd(const PointerEvent& /*event*/) {
    carried_ = false;
    // Read once for the whole release. Permission still present means no placement has taken it,
    // so the object goes back to its start; without it the object stays where the placement put
    // it.
    const bool offered = AllowToDrag;
    if (offered) {
        if (rules_.freezesShopCamera) FreezeShopCamera(false);
        if (rules_.heldFeedback) SetAnimatorEnabled(true);
        SetPosition(pos);
        SetSpritesLayer(SortingLayer::Default);
        // After a release the pointer shows what to pick up.
        PointHint(gameObject());
        if (rules_.turnsUpright) world().tweens().Rotate(gameObject(), {0, 0, RestAngle()}, kTurnSeconds);
    } else if (rules_.resetsLayerWithoutPermission) {
        SetSpritesLayer(SortingLayer::Default);
    }
    // Feedback started at the press would otherwise go on after a placement took the permission;
    // classes whose placement does not end it set silencesWithoutPermission.
    if (rules_.heldFeedback && (offered || rules_.silencesWithoutPermission)) StopHeldFeedback();
}

void DragComponent::OnDisable() {
    // Hiding an object that is not being carried must leave its layer, its animator and the camera
    // alone.
    if (!carried_) return;
    // Where it goes from here is its controller's business; only what carrying changed goes back.
    carried_ = false;
    if (rules_.freezesShopCamera) FreezeShopCamera(false);
    if (rules_.heldFeedback) {
        SetAnimatorEnabled(true);
        StopHeldFeedback();
    }
    SetSpritesLayer(SortingLayer::Default);
}

void DragComponent::OnTriggerEnter(Collider2D& other) {
    // Runs before any test, so a class hears of every entering contact, even under
    // ContactTest::None.
    OnAnyContact();
    if (rules_.contact == ContactTest::None) return;
    const GameObject* target = DragTarget();
    // The match is by name and not by identity: another object with the target's name counts as
    // well.
    if (!target || other.gameObject().name() != target->name()) return;
    // Under plain NameMatch a further contact calls Place again even after the permission is gone;
    // this stricter test prevents that.
    if (rules_.contact == ContactTest::NameMatchWhileOffered && !AllowToDrag) return;
    Place();
}

bool DragComponent::CheckSceneData(LoadProblem& problem) {
    if (!gameObject().GetComponent<Collider2D>()) {
        problem.message = std::string(TypeName()) +
                          " needs a 2D collider on its object: presses and contacts come through it";
        return false;
    }
    // The class's own check runs only once the collider is known to be there.
    return CheckOwnData(problem);
}

void DragComponent::SetSpritesLayer(SortingLayer layer) { SetLayerBelow(gameObject(), layer); }

void DragComponent::ParkHint(Vec3 at) { HintPointer::Park(Hint(), at); }

void DragComponent::PlayTaskCue() { ws::PlayTaskCue(transform().position()); }

// The press start, the offset and the moves all go through this pair of methods, so the two spaces
// never mix between reading and writing a position.
Vec3 DragComponent::Position() const {
    return rules_.space == DragSpace::Local ? transform().localPosition() : transform().position();
}

void DragComponent::SetPosition(Vec3 position) {
    if (rules_.space == DragSpace::Local)
        transform().SetLocalPosition(position);
    else
        transform().SetPosition(position);
}

// Does nothing outside the shopping scene, so a class may set the rule and still be used in other
// scenes.
void DragComponent::FreezeShopCamera(bool frozen) {
    if (world().scenes().activeSceneName() != scenes::kShop) return;
    if (CameraController* camera = CameraController::instance.get()) camera->stop = frozen;
}

void DragComponent::SetAnimatorEnabled(bool enabled) {
    if (Animator* animator = gameObject().GetComponent<Animator>()) animator->SetEnabled(enabled);
}

// The rule's height is added to the offset: (0.3, -0.2) with hintAbove 0.5 becomes (0.3, 0.3).
void DragComponent::PointHint(const GameObject& at, Vec2 offset) {
    HintPointer::PointAt(Hint(), at, {offset.x, offset.y + rules_.hintAbove});
}

// Only tools, whose own contact test is None, get an offset. With the handle at (0, 0) and the
// working end at (-1, -2) it is (1, 2), so for a target at (4, 1) the hint shows (5, 3), before
// hintAbove. The first active child with a collider counts as the working end; without one the
// hint points straight at the target.
Vec2 DragComponent::WorkingEndOffset() const {
    if (rules_.contact != ContactTest::None) return {0, 0};
    for (Transform* child : transform().children()) {
        const GameObject& end = child->gameObject();
        if (!end.activeInHierarchy() || !end.GetComponent<Collider2D>()) continue;
        const Vec3 d = transform().position() - end.transform().position();
        return {d.x, d.y};
    }
    return {0, 0};
}

}  // namespace ws
