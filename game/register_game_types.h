#pragma once

namespace ws {
// Registers every game component type and class-wide reset with the runtime.
void RegisterGameTypes();
}  // namespace ws
