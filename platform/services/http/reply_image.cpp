/*
 * Checks a downloaded picture's format and claimed size from its header, then decodes it and
 * checks the size that really came out. PNG headers are read by ProbeImage; anything else must
 * parse as a JPEG here. A failed decode or an oversized result resets `out`, while a refusal
 * before decoding leaves it untouched.
 */
#include "platform/services/http/reply_image.h"

namespace ws {

namespace {

uint32_t Be16(std::span<const uint8_t> b, size_t at) { return (uint32_t(b[at]) << 8) | b[at + 1]; }

// The frame size of a baseline or progressive JPEG, from its first start-of-frame segment.
bool ReadJpegSize(std::span<const uint8_t> b, int64_t& width, int64_t& height) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF) return false;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return false;
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {  // segments without a length
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, so less than 2 is malformed.
        // With length 16 at offset 2, the next marker is at 2 + 2 + 16 = 20.
        const size_t length = Be16(b, at + 2);
        if (length < 2) return false;
        // C4, C8 and CC fall inside the range but are not frames: Huffman tables, a reserved code
        // and arithmetic-coding conditioning.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // Marker, length and one precision byte come first, so height is at offsets 5 and 6
            // and width at 7 and 8: nine bytes must be present.
            if (at + 9 > b.size()) return false;
            height = Be16(b, at + 5);
            width = Be16(b, at + 7);
            return true;
        }
        at += 2 + length;
    }
    return false;
}

}  // namespace

HttpFailure DecodeReplyImage(std::span<const uint8_t> bytes, ImageCodec& codec, int maxSide, Image& out,
                             std::string& error) {
    ImageFormat format = ImageFormat::Unknown;  // JPEG: the decoder recognises it by its signature
    int64_t width = 0, height = 0;
    const ImageHeader png = ProbeImage(bytes);
    if (png.format == ImageFormat::Png) {
        format = ImageFormat::Png;
        width = static_cast<int64_t>(png.width);
        height = static_cast<int64_t>(png.height);
    } else if (!ReadJpegSize(bytes, width, height)) {
        error = "the reply is not a PNG or JPEG picture";
        return HttpFailure::NotAnImage;
    }
    if (width <= 0 || height <= 0) {
        error = "the picture has no size";
        return HttpFailure::NotAnImage;
    }
    const auto tooLarge = [&](int64_t w, int64_t h) {
        if (w <= maxSide && h <= maxSide) return false;
        error = "the picture is " + std::to_string(w) + "x" + std::to_string(h) + ", over " +
                std::to_string(maxSide) + " pixels a side";
        return true;
    };
    if (tooLarge(width, height)) return HttpFailure::TooLarge;

    std::string why;
    if (!codec.Decode(bytes, format, PixelSize{}, out, &why)) {
        out = Image();
        error = "the picture does not decode: " + why;
        return HttpFailure::NotAnImage;
    }
    if (tooLarge(out.width, out.height)) {  // a header that lied
        out = Image();
        return HttpFailure::TooLarge;
    }
    return HttpFailure::None;
}

}  // namespace ws
