/*
 * Publishes the item list as a field under the member's own spelling.
 */
#include "game/scenes/collective_items.h"

#include "platform/engine/type_registry.h"

namespace ws {

void CollectiveItems::Describe(TypeInfo<CollectiveItems>& t) { t.Field("ITemCollection", &CollectiveItems::ITemCollection); }

}  // namespace ws
