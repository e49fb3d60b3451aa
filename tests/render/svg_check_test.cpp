// The picture check behind --validate: what the rasteriser does not draw is named with the file,
// the line and the element, and what it draws passes.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/render/svg_check.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

std::string Svg(const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">\n" + body + "\n</svg>";
}

TEST(SvgCheck, NamesWhatTheRasteriserDoesNotDrawWithFileLineAndElement) {
    const struct {
        const char* body;
        const char* found;  // the element as named, then the reason
        const char* why;
    } cases[] = {
        {R"(<clipPath id="c"><rect width="9" height="9"/></clipPath>)", "<clipPath id=\"c\">", "clip paths"},
        {R"x(<rect width="9" height="9" clip-path="url(#c)"/>)x", "<rect>", "clip paths"},
        {R"(<mask id="m"/>)", "<mask id=\"m\">", "masks"},
        {R"x(<g filter="url(#blur)"/>)x", "<g>", "filters"},
        {R"(<use href="#a"/>)", "<use>", "<use>"},
        {R"(<text x="1" y="9">Hi</text>)", "<text>", "text is not drawn"},
        {R"(<linearGradient id="foil" x2="1"/>)", "<linearGradient id=\"foil\">", "objectBoundingBox"},
        {R"(<radialGradient id="r" gradientUnits="objectBoundingBox"/>)", "<radialGradient id=\"r\">", "objectBoundingBox"},
        {R"(<path d="M0 0 L9 9" stroke="#000" stroke-dasharray="4 2"/>)", "<path>", "dashed strokes"},
        {R"(<path d="M0 0 L9 9" style="stroke:#000;stroke-dasharray:4 2"/>)", "<path>", "dashed strokes"},
    };
    // Every body has one fault and must give exactly one message, so the rect inside the clipPath
    // adds none. The "foil" gradient names no units and is still reported, since SVG then defaults
    // to objectBoundingBox.
    for (const auto& c : cases) {
        const std::vector<std::string> problems = CheckSvgFeatures("sprites/x.svg", Svg(c.body));
        ASSERT_EQ(problems.size(), 1u) << c.body;
        // rfind with position 0 can match only at the start, so this is a prefix test: file, line,
        // element, then the reason.
        EXPECT_EQ(problems[0].rfind(std::string("sprites/x.svg:2: ") + c.found + ": ", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(c.why), std::string::npos) << problems[0];
    }
}

TEST(SvgCheck, WhatTheRasteriserDrawsPasses) {
    // Near misses: forbidden words inside a comment, an attribute name that merely contains
    // "mask", and a gradient that states userSpaceOnUse.
    const std::string fine = Svg(R"x(<!-- a comment may say <text> or clip-path -->
<defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="100" y2="0">
<stop offset="0" stop-color="#fff"/><stop offset="1" stop-color="#000"/></linearGradient></defs>
<rect width="100" height="100" fill="url(#g)"/>
<path d="M10 10 Q50 0 90 10" fill="none" stroke="#4a2f27" stroke-width="4" stroke-linecap="round"/>
<ellipse cx="50" cy="60" rx="30" ry="10" data-mask-free="1"/>)x");
    EXPECT_TRUE(CheckSvgFeatures("fine.svg", fine).empty());
}

TEST(SvgCheck, AFolderIsCheckedFileByFileWithNamesFromItsParent) {
    test::TempDir assets;
    // The folders must exist first, as ofstream creates none and would fail silently.
    std::filesystem::create_directories(assets.path() / "sprites" / "paint");
    std::ofstream(assets.path() / "sprites" / "paint" / "cover.svg") << Svg(R"(<mask id="m"/>)");
    std::ofstream(assets.path() / "sprites" / "fine.svg") << Svg(R"(<rect width="1" height="1"/>)");
    const std::vector<std::string> problems = CheckSvgFolder(assets.path() / "sprites");
    // The picture in the subfolder is found, and the good one beside that subfolder adds nothing.
    ASSERT_EQ(problems.size(), 1u);
    // The name starts with the checked folder itself, "sprites/", not with the temporary path
    // above it.
    EXPECT_EQ(problems[0].rfind("sprites/paint/cover.svg:2: <mask id=\"m\">", 0), 0u) << problems[0];
}

}  // namespace
}  // namespace ws
