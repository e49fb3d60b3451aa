#pragma once
// Small acts that the interaction components and the scene controllers share: switching an
// object's collider, granting its drag, and the cues that answer a finished task.

#include "platform/engine/math.h"

namespace ws {

class GameObject;

// The object's 2D collider on or off; nothing for a null object or one without a collider.
void SetColliderEnabled(GameObject* object, bool enabled);
// The object's drag component (whatever kind it is) may or may not be dragged.
void GrantDrag(GameObject& object, bool allowed = true);
// The task-complete cue (burst, chime and voice line), its burst where the task was done.
void PlayTaskCue(Vec3 where);

}  // namespace ws
