#pragma once
// Class-wide state that the game keeps on purpose (a controller's class-wide instance, shared
// flags) registers a reset here, so that every new World starts from a clean slate: a test world
// never sees what the previous test left behind.

namespace ws {

using StaticReset = void (*)();
void RegisterStaticReset(StaticReset reset);
void ResetStaticState();

}  // namespace ws
