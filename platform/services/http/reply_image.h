#pragma once
// Turning a downloaded picture into pixels, off the main thread. Only PNG and JPEG are accepted,
// and their size is read from the header first, so a small file that claims a huge picture is
// refused before anything is allocated for it.

#include <cstdint>
#include <span>
#include <string>

#include "platform/render/image_codec.h"
#include "platform/services/http/http_types.h"

namespace ws {

// None with `out` filled, or TooLarge / NotAnImage with the reason in `error`.
HttpFailure DecodeReplyImage(std::span<const uint8_t> bytes, ImageCodec& codec, int maxSide, Image& out,
                             std::string& error);

}  // namespace ws
