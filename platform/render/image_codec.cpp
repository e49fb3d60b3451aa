/*
 * Finds a picture's format and size from its bytes without decoding a pixel. PNG is tried first,
 * by its signature and fixed offsets; anything else is searched as text for an svg tag, whose
 * attributes give the size. A format may be recognised while the size stays 0, so callers need
 * ImageHeader::ok() and not the format alone.
 */
#include "platform/render/image_codec.h"

#include <charconv>
#include <string_view>

namespace ws {

namespace {

ImageHeader ProbePng(std::span<const uint8_t> b) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ImageHeader h;
    // 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4 each for width and height:
    // 24 in all, so no later read leaves the span.
    if (b.size() < 24) return h;
    for (int i = 0; i < 8; ++i)
        if (b[i] != kSignature[i]) return h;
    auto be32 = [&](size_t at) {
        return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
    };
    if (std::string_view(reinterpret_cast<const char*>(&b[12]), 4) != "IHDR") return h;
    h.format = ImageFormat::Png;
    h.width = static_cast<float>(be32(16));
    h.height = static_cast<float>(be32(20));
    return h;
}

// The value of attribute `name` inside the tag text, or empty.
std::string_view Attribute(std::string_view tag, std::string_view name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        // The name must follow white space: looking for "width" in `stroke-width="2" width="40"`
        // passes over the first match, which follows a '-', and returns 40.
        const bool startsWord = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' ||
                                           tag[at - 1] == '\t' || tag[at - 1] == '\r');
        size_t p = at + name.size();
        while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t' || tag[p] == '\n' || tag[p] == '\r')) ++p;
        if (startsWord && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t' || tag[p] == '\n')) ++p;
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                const char quote = tag[p];
                const size_t end = tag.find(quote, p + 1);
                if (end != std::string_view::npos) return tag.substr(p + 1, end - p - 1);
            }
            return {};
        }
        at = p;
    }
    return {};
}

// A length in user units: a plain number or one in px; anything relative (%, em) is unknown.
float Length(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    float v = 0;
    // Stops at the first character that is not part of the number: "12.5mm" gives 12.5 and leaves
    // "mm" as the unit.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc()) return 0;
    std::string_view unit(ptr, static_cast<size_t>(text.data() + text.size() - ptr));
    while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
    if (unit.empty() || unit == "px") return v;
    // 96 units to the inch and 72 points to the inch, so "36pt" is 48 units.
    if (unit == "pt") return v * 96.0f / 72.0f;
    if (unit == "mm") return v * 96.0f / 25.4f;
    if (unit == "cm") return v * 96.0f / 2.54f;
    if (unit == "in") return v * 96.0f;
    return 0;
}

ImageHeader ProbeSvg(std::span<const uint8_t> b) {
    ImageHeader h;
    const std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
    const size_t open = text.find("<svg");
    if (open == std::string_view::npos) return h;
    const size_t close = text.find('>', open);
    if (close == std::string_view::npos) return h;
    // Keeps the white space after "<svg", which Attribute needs before even the first name.
    const std::string_view tag = text.substr(open + 4, close - open - 4);
    h.format = ImageFormat::Svg;
    h.width = Length(Attribute(tag, "width"));
    h.height = Length(Attribute(tag, "height"));
    // One unusable side is enough to take both from the viewBox: with width="100%" and viewBox="0
    // 0 24 16" the size is 24 by 16.
    if (h.width <= 0 || h.height <= 0) {
        std::string_view box = Attribute(tag, "viewBox");
        float v[4] = {0, 0, 0, 0};
        for (float& f : v) {
            while (!box.empty() && (box.front() == ' ' || box.front() == ',')) box.remove_prefix(1);
            auto [ptr, ec] = std::from_chars(box.data(), box.data() + box.size(), f);
            // The numbers not reached stay 0, so a short or broken viewBox yields a size that ok()
            // refuses.
            if (ec != std::errc()) break;
            box.remove_prefix(static_cast<size_t>(ptr - box.data()));
        }
        h.width = v[2];
        h.height = v[3];
    }
    return h;
}

}  // namespace

ImageHeader ProbeImage(std::span<const uint8_t> bytes) {
    ImageHeader h = ProbePng(bytes);
    if (h.format == ImageFormat::Unknown) h = ProbeSvg(bytes);
    return h;
}

}  // namespace ws
