#pragma once
// What the cross-promotion fetches make of a finished request.
//
// Only a reply is stored. A connection failure (no reply at all) leaves the record's field as it
// was; so do a reply cut off at the size limit, a picture that does not decode and a request the
// client dropped while shutting down, since none of them brings anything to store. A reply with
// an HTTP error status is a reply: a 404 page's body is stored as text like any other. For a
// picture, only a body that decodes counts; an error page is not a picture.

#include <string>
#include <string_view>

#include "platform/render/renderer.h"
#include "platform/services/http/http_request.h"

namespace ws {

class HttpClient;
class World;

namespace promo {

// How much of a reply goes into the log.
inline constexpr size_t kLoggedBytes = 200;

// Text a server sent, as it may go into the log: on one line, with control characters (an
// escape sequence for the terminal, a line break that would forge a log line) and every byte
// outside printable ASCII written as \n, \x1b and the like, and cut after kLoggedBytes bytes
// with the length it had.
std::string ForLog(std::string_view outside);

// The world's http client; null, with a warning, when the app provides none.
HttpClient* Client(World& world);
// True when the finished request brought something to store; else a debug line names `what`
// ("the status of record 2") and why.
bool Replied(World& world, const HttpRequest& request, std::string_view what);
// The decoded picture of a reply as a texture on the world's renderer; null, with a warning,
// when there is no renderer or it cannot make the texture.
TexturePtr PictureOf(World& world, const HttpResult& result);

}  // namespace promo
}  // namespace ws
