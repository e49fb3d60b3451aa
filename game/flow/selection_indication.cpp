/*
 * Hides its own object 2.5 seconds after the first frame, through a delayed call that goes by the
 * registered name MakeitFalse.
 */
#include "game/flow/selection_indication.h"

#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"

namespace ws {

void SelectionIndication::Describe(TypeInfo<SelectionIndication>& t) {
    t.Method("MakeitFalse", &SelectionIndication::MakeitFalse);
}

void SelectionIndication::OnFirstFrame() { Invoke("MakeitFalse", kShowSeconds); }

void SelectionIndication::MakeitFalse() { gameObject().SetActive(false); }

}  // namespace ws
