#pragma once
// What an HTTP GET is allowed to do, and what it brings back.

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/render/renderer.h"

namespace ws {

// Limits of one client. The defaults suit a phone on a poor network; tests shorten them.
struct HttpOptions {
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};  // the whole transfer, redirects included
    size_t maxTextBytes = 64 * 1024;
    size_t maxImageBytes = 4 * 1024 * 1024;
    int maxImageSide = 4096;  // pixels, either side, checked from the header before decoding
    int maxRedirects = 3;
    std::string userAgent = "WokStreet";
};

enum class HttpFailure : uint8_t {
    None,        // a reply arrived, with any status (404 and 500 included), and an image decoded
    Connection,  // no usable reply: a refused address or scheme (also on a redirect), DNS, a
                 // refused or reset connection, TLS, a timeout, too many redirects
    TooLarge,    // the reply went over a size limit; the transfer was stopped and nothing kept
    NotAnImage,  // an image request whose reply is not a PNG or JPEG picture that decodes
    Cancelled,   // the client shut down before the reply came
};

const char* ToString(HttpFailure failure);

struct HttpResult {
    HttpFailure failure = HttpFailure::None;
    int status = 0;     // status of the last reply followed; 0 when none arrived
    std::string body;   // the reply body as received; empty on a failure, and for an image
                        // that decoded (its pixels are in `image`)
    Image image;        // image requests: the decoded picture, RGBA8
    std::string error;  // why it failed, for the log; never quotes the address

    // Only a connection failure means "no reply at all". A caller that stores what arrived tests
    // ok(): an oversized reply or an undecodable picture leaves nothing to store either.
    bool connectionFailed() const { return failure == HttpFailure::Connection; }
    bool ok() const { return failure == HttpFailure::None; }
};

}  // namespace ws
