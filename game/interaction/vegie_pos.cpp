/*
 * Registers the slot's position as a field and overwrites it on the first frame.
 */
#include "game/interaction/vegie_pos.h"

#include "platform/engine/transform.h"
#include "platform/engine/type_registry.h"

namespace ws {

void vegiePos::Describe(TypeInfo<vegiePos>& t) { t.Field("Pos", &vegiePos::Pos); }

void vegiePos::OnFirstFrame() { Pos = transform().localPosition(); }

}  // namespace ws
