// Sprite pictures as the game reads them: the header probe, the checks --validate makes, and the
// decode through SDL2_image at the size the image library would ask for (an SVG rasterised at
// its bucket for a 256-pixel draw, a PNG at its own size up to the largest raster the game makes).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/render/asset_checks.h"
#include "platform/render/image_codec.h"
#include "platform/render/image_library.h"
#include "platform/sdl/sdl_image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ws;
    static SdlImageCodec codec;
    const std::span<const uint8_t> bytes(data, size);
    SpriteProblem(bytes, nullptr);
    const ImageHeader header = ProbeImage(bytes);
    if (!header.ok()) return 0;
    PixelSize raster{0, 0};
    if (header.format == ImageFormat::Svg) raster = ImageLibrary::Bucket({header.width, header.height}, {256, 256});
    else if (header.width > 4096 || header.height > 4096) return 0;
    Image image;
    std::string error;
    codec.Decode(bytes, header.format, raster, image, &error);
    return 0;
}
