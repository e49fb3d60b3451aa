#pragma once
// Image decoding and encoding, which the backend provides (SDL2_image); and reading an image's
// format and size from its first bytes, which needs no backend.

#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "platform/render/renderer.h"

namespace ws {

enum class ImageFormat { Unknown, Png, Svg };

struct ImageHeader {
    ImageFormat format = ImageFormat::Unknown;
    float width = 0;   // pixels for PNG, user units for SVG (its width/height, else its viewBox)
    float height = 0;
    // A size of "inf" parses as a number, but nothing can be drawn at it.
    bool ok() const {
        return format != ImageFormat::Unknown && width > 0 && height > 0 && std::isfinite(width) &&
               std::isfinite(height);
    }
};

ImageHeader ProbeImage(std::span<const uint8_t> bytes);

class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    // PNG decodes at its own size; SVG rasterises to exactly `size` (its own size where size is 0).
    // Safe to call from several threads at once.
    virtual bool Decode(std::span<const uint8_t> bytes, ImageFormat format, PixelSize size,
                        Image& out, std::string* error) = 0;
    virtual bool SavePng(const Image& image, const std::string& path, std::string* error) = 0;
};

}  // namespace ws
