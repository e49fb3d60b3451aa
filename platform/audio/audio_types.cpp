#include "platform/audio/audio_types.h"

#include "platform/audio/audio_source.h"
#include "platform/engine/type_registry.h"

namespace ws {

void RegisterAudioTypes() {
    // Registering again would replace the type info that live components point at.
    if (TypeRegistry::Global().Of<AudioSource>()) return;
    TypeRegistry::Global().Register<AudioSource>("AudioSource");
}

}  // namespace ws
