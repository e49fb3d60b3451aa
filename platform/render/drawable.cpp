/*
 * Gives drawables their two authored fields and lets code set the sorting layer by name, turning
 * the name into an index that is cast to the layer.
 */
#include "platform/render/drawable.h"

#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace ws {

void Drawable::Describe(TypeInfo<Drawable>& t) {
    t.Field("layer", &Drawable::layer);
    t.Field("order", &Drawable::order);
}

void Drawable::SetSortingLayer(std::string_view name) {
    const int i = SortingLayers::IndexOf(name);
    if (i < 0) {
        world().log().Error("unknown sorting layer \"" + std::string(name) + "\"", &gameObject());
        return;
    }
    layer = static_cast<SortingLayer>(i);
}

}  // namespace ws
