#include "platform/render/render_types.h"

#include "platform/engine/type_registry.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"

namespace ws {

void RegisterRenderTypes() {
    TypeRegistry& types = TypeRegistry::Global();
    if (types.Of<SpriteRenderer>()) return;
    types.Register<SpriteRenderer>("SpriteRenderer");
    types.RegisterObjectKey("sprite", "SpriteRenderer");
    types.Register<TextLabel>("TextLabel");
    types.RegisterObjectKey("label", "TextLabel");
}

}  // namespace ws
