#pragma once
// Image decoding and PNG writing with SDL2_image. Needs no window: works in every backend.

#include "platform/render/image_codec.h"

namespace ws {

class SdlImageCodec : public ImageCodec {
public:
    bool Decode(std::span<const uint8_t> bytes, ImageFormat format, PixelSize size, Image& out,
                std::string* error) override;
    bool SavePng(const Image& image, const std::string& path, std::string* error) override;
};

}  // namespace ws
