/*
 * Registers a title's name and its three addresses under their scene-data keys.
 */
#include "game/promo/links.h"

#include "platform/engine/type_registry.h"

namespace ws {

void Links::Describe(TypeInfo<Links>& t) {
    t.Field("name", &Links::name);
    t.Field("TextUrl", &Links::TextUrl);
    t.Field("statusUrl", &Links::statusUrl);
    t.Field("ImageUrl", &Links::ImageUrl);
}

}  // namespace ws
