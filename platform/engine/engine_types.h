#pragma once

namespace ws {
// Registers the runtime's own component types (colliders, camera, ...) with the type registry,
// under the names scene files use. Safe to call more than once.
void RegisterEngineTypes();
}  // namespace ws
