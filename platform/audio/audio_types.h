#pragma once

namespace ws {
// Registers the audio components with the type registry; safe to call more than once.
void RegisterAudioTypes();
}  // namespace ws
