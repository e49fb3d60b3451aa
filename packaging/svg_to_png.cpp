// Rasterises the game's icon with the game's own image codec, so the desktop shows it exactly as
// the game draws its sprites.
//
//   ws_svg_to_png ICON.svg SIZE OUT.png           writes a SIZE x SIZE PNG
//   ws_svg_to_png --check ICON.svg SIZE FILE.png  fails when FILE.png is not what ICON.svg draws
//                                                 at that size (the SVG changed, the PNG did not)

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/image_codec.h"
#include "platform/sdl/sdl_image_codec.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "ws_svg_to_png: %s\n", why.c_str());
    return 1;
}

// Another build of the rasteriser may shade an edge pixel a little differently; a changed
// drawing changes far more than that.
bool SameDrawing(const ws::Image& a, const ws::Image& b, std::string* why) {
    if (a.size() != b.size()) {
        *why = "the sizes differ";
        return false;
    }
    size_t differing = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a.rgba[i + c] - b.rgba[i + c]));
        if (worst > 24) ++differing;
    }
    const size_t pixels = a.rgba.size() / 4;
    if (differing * 200 > pixels) {  // over half a percent
        *why = std::to_string(differing) + " of " + std::to_string(pixels) + " pixels differ";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool check = !args.empty() && args[0] == "--check";
    if (check) args.erase(args.begin());
    if (args.size() != 3) return Fail("usage: ws_svg_to_png [--check] ICON.svg SIZE FILE.png");
    const std::string& svgPath = args[0];
    const std::string& pngPath = args[2];
    int size = 0;
    const char* end = args[1].data() + args[1].size();
    if (auto [p, ec] = std::from_chars(args[1].data(), end, size);
        ec != std::errc() || p != end || size < 1 || size > 4096)
        return Fail("SIZE is a whole number of pixels from 1 to 4096, not \"" + args[1] + "\"");

    const std::vector<uint8_t> svg = ReadFile(svgPath);
    const ws::ImageHeader header = ws::ProbeImage(svg);
    if (header.format != ws::ImageFormat::Svg || !header.ok()) return Fail(svgPath + " is not an SVG");
    if (header.width != header.height) return Fail(svgPath + " is not square");

    ws::SdlImageCodec codec;
    ws::Image drawn;
    std::string error;
    if (!codec.Decode(svg, ws::ImageFormat::Svg, {size, size}, drawn, &error))
        return Fail(svgPath + ": " + error);
    if (!check) return codec.SavePng(drawn, pngPath, &error) ? 0 : Fail(error);

    const std::vector<uint8_t> png = ReadFile(pngPath);
    ws::Image committed;
    if (ws::ProbeImage(png).format != ws::ImageFormat::Png ||
        !codec.Decode(png, ws::ImageFormat::Png, {}, committed, &error))
        return Fail(pngPath + " is not a PNG");
    if (!SameDrawing(drawn, committed, &error))
        return Fail(pngPath + " is not " + svgPath + " at " + args[1] + " px (" + error +
                    "): run packaging/make_media.sh");
    return 0;
}
