/*
 * Helps the promo fetches find their client, judge a finished request and turn its reply into log
 * text or a texture. Failures are logged here and come back as null or false, so callers only need
 * to test the result.
 */
#include "game/promo/promo_reply.h"

#include <cstdio>
#include <string>

#include "platform/engine/world.h"
#include "platform/services/http/http_client.h"

namespace ws::promo {

std::string ForLog(std::string_view outside) {
    std::string out;
    // Unsigned, so a byte such as 0xe9 prints as \xe9 and is not sign-extended. The limit counts
    // input bytes: 200 escape bytes become 800 characters.
    for (const unsigned char c : outside.substr(0, kLoggedBytes)) {
        // Doubled, so a backslash in the text cannot be mistaken for the start of an escape
        // written below.
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    if (outside.size() > kLoggedBytes) out += "... (" + std::to_string(outside.size()) + " bytes)";
    return out;
}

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
    if (!result.error.empty()) line += " (" + ForLog(result.error) + ")";
    world.log().Debug(line);
    return false;
}

TexturePtr PictureOf(World& world, const HttpResult& result) {
    Renderer* renderer = world.Service<Renderer>();
    // A missing renderer, an empty image and a failed creation share the one warning.
    TexturePtr texture = renderer && !result.image.empty() ? renderer->CreateTexture(result.image) : nullptr;
    if (!texture) world.log().Warning("promo: a fetched picture could not be made into a texture");
    return texture;
}

}  // namespace ws::promo
