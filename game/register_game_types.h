#pragma once

namespace ws {
// Registers every game component type and class-wide reset with the runtime.
void RegisterGameTypes();
// The runtime's types and the game's, once per process: what the app and the tests call.
void RegisterAllTypes();
}  // namespace ws
