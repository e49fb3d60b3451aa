/*
 * Small helpers that reach an object's collider, its drag component or the sound manager, and do
 * nothing when that part is missing.
 */
#include "game/interaction/step_actions.h"

#include "game/audio/sound_manager.h"
#include "game/interaction/drag_component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/collider2d.h"

namespace ws {

void SetColliderEnabled(GameObject* object, bool enabled) {
    if (!object) return;
    if (Collider2D* collider = object->GetComponent<Collider2D>()) collider->SetEnabled(enabled);
}

void GrantDrag(GameObject& object, bool allowed) {
    // Only the flag changes; callers that also want the collider switched, such as SetPickable, do
    // that separately.
    if (auto* drag = object.GetComponent<DragComponent>()) drag->AllowToDrag = allowed;
}

void PlayTaskCue(Vec3 where) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PLayParticleAndSOund(where);
}

}  // namespace ws
