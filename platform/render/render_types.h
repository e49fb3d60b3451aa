#pragma once
// Registers the render layer's components with the type registry, and the "sprite" object key
// of scene files. Call once at start-up, before any scene loads.

namespace ws {

void RegisterRenderTypes();

}  // namespace ws
