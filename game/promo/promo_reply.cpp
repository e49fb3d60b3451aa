#include "game/promo/promo_reply.h"

#include <string>

#include "platform/engine/world.h"
#include "platform/services/http/http_client.h"

namespace ws::promo {

HttpClient* Client(World& world) {
    HttpClient* http = world.Service<HttpClient>();
    if (!http) world.log().Warning("promo: no http client, so the promoted titles are not fetched");
    return http;
}

bool Replied(World& world, const HttpRequest& request, std::string_view what) {
    const HttpResult& result = request.result();
    if (result.ok()) return true;
    std::string line = "promo: no reply for ";
    line += what;
    line += ": ";
    line += ToString(result.failure);
    if (!result.error.empty()) line += " (" + result.error + ")";
    world.log().Debug(line);
    return false;
}

TexturePtr PictureOf(World& world, const HttpResult& result) {
    Renderer* renderer = world.Service<Renderer>();
    TexturePtr texture = renderer && !result.image.empty() ? renderer->CreateTexture(result.image) : nullptr;
    if (!texture) world.log().Warning("promo: a fetched picture could not be made into a texture");
    return texture;
}

}  // namespace ws::promo
