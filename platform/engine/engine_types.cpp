#include "platform/engine/engine_types.h"

#include "platform/engine/camera.h"
#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/engine/physics2d/circle_collider2d.h"
#include "platform/engine/physics2d/polygon_collider2d.h"
#include "platform/engine/type_registry.h"

namespace ws {

namespace {
// Registering a name twice would leave components of the first registration pointing at freed
// type data, so a second call keeps what is there.
template <class T>
void Add(const char* name) {
    if (!TypeRegistry::Global().Find(name)) TypeRegistry::Global().Register<T>(name);
}
}  // namespace

void RegisterEngineTypes() {
    Add<BoxCollider2D>("BoxCollider2D");
    Add<CircleCollider2D>("CircleCollider2D");
    Add<PolygonCollider2D>("PolygonCollider2D");
    Add<Camera>("Camera");
}

}  // namespace ws
