// Pictures as the game reads them: the header probe and the checks --validate makes on every
// sprite, then the decode a downloaded cross-promotion picture goes through (PNG or JPEG only,
// its size read from the header before anything is allocated).
//
// SVG bytes stop at the checks. The only SVGs the game decodes are the ones it ships, which
// --validate decodes before a release; pushing random text through the system's SVG parser would
// only test that library, and it does crash on some of it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/render/asset_checks.h"
#include "platform/render/image_codec.h"
#include "platform/services/http/reply_image.h"
#include "platform/sdl/sdl_image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ws;
    static SdlImageCodec codec;
    const std::span<const uint8_t> bytes(data, size);
    SpriteProblem(bytes, nullptr);
    if (ProbeImage(bytes).format == ImageFormat::Svg) return 0;
    Image image;
    std::string error;
    DecodeReplyImage(bytes, codec, 1024, image, error);
    return 0;
}
