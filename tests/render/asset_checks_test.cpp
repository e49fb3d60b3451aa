// What --validate reads besides the scene files: every sprite file and animation clip, and every
// sprite, clip and view setting a scene names, each bad one reported with its file and place.

#include "platform/render/asset_checks.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/register_game_types.h"
#include "platform/engine/scene_files.h"
#include "platform/sdl/sdl_image_codec.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// Parent folders are made first because opening a stream does not create them. Binary mode keeps
// the bytes as given, with no newline translation on Windows.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Only a view of the string, which has to outlive it. A temporary passed in the same expression as
// the call lasts just long enough.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The signature and IHDR chunk of a PNG of the given size, and nothing after.
std::string PngHeader(uint32_t width, uint32_t height) {
    // A PNG begins with these eight fixed bytes.
    std::string b = "\x89PNG\r\n\x1a\n";
    // The length 8 is given because the text contains zero bytes, and without it the string would
    // end at the first. The chunk length 0x0d is 13: two sizes of four bytes and the five bytes
    // added after them.
    b += std::string("\0\0\0\x0dIHDR", 8);
    // Sizes are written high byte first, as PNG requires: 20000 is 0x4e20 and becomes 00 00 4e 20.
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xff);
    // Bit depth 8 and colour type 6, which is RGBA, then zeros for the compression, filter and
    // interlace methods.
    b += std::string("\x08\x06\0\0\0", 5);
    b += std::string(4, '\0');  // the chunk's CRC
    return b;
}

TEST(SpriteProblem, NamesWhatMakesAFileUndrawable) {
    // An opening tag left unclosed, so that each case can add its own ending and break it in one
    // way.
    const std::string svg10 = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)";
    const struct {
        const char* what;
        std::string bytes;
        const char* says;  // empty: drawable
    } cases[] = {
        {"empty", "", "empty file"},
        {"text", "just some words", "not a PNG or SVG image"},
        {"zero size", R"(<svg width="0" height="0"/>)", "its size is not finite and above 0 (0 x 0)"},
        {"infinite size", R"(<svg width="inf" height="10"></svg>)",
         "its size is not finite and above 0 (inf x 10)"},
        {"infinite view box", R"(<svg viewBox="0 0 inf inf"></svg>)", "not finite"},
        {"huge PNG", PngHeader(20000, 20000), "20000 x 20000 pixels; a sprite is at most 4096 a side"},
        {"PNG cut after its header", PngHeader(8, 8), "does not decode"},
        {"tag cut off", svg10 + R"(<rect width="5" height="5")",
         "malformed SVG at line 1: <rect is not closed with '>'"},
        {"file cut off", svg10 + "\n<g>\n<rect/>", "malformed SVG at line 3: <g> is not closed"},
        {"tags crossed", svg10 + "<g></svg></g>", "</svg> where </g> was expected"},
        {"unquoted value", svg10 + "<rect x=1/></svg>", "attribute \"x\" of <rect> is not quoted"},
        {"value not closed", svg10 + "<rect x=\"1/></svg>", "attribute \"x\" of <rect> is not closed"},
        {"two roots", svg10 + "</svg><svg/>", "after the <svg> element has ended"},
        {"comment not closed", "<!-- " + svg10 + "</svg>", "<!-- is not closed"},
        {"another root", R"(<html><svg width="1" height="1"/></html>)",
         "the first element is <html>, not <svg>"},
        {"good",
         R"(<?xml version="1.0"?><!DOCTYPE svg [ <!ENTITY a "b"> ]>)" + svg10 +
             R"(<!-- a > b --><style><![CDATA[ a > b ]]></style><rect width='5' height="5" fill="#f00" /></svg>)",
         ""},
    };
    // What the image library draws from: a picture of infinite size has no size at all.
    EXPECT_FALSE(ProbeImage(Bytes(R"(<svg width="inf" height="10"></svg>)")).ok());
    EXPECT_TRUE(ProbeImage(Bytes(R"(<svg width="10" height="10"></svg>)")).ok());

    // A real codec is needed for the PNG cut after its header: its 8 x 8 size is acceptable, so
    // only decoding shows the fault. The huge one has no pixel data either, yet is expected to be
    // refused for its size.
    SdlImageCodec codec;
    for (const auto& c : cases) {
        const std::string problem = SpriteProblem(Bytes(c.bytes), &codec);
        // The drawable case needs its own branch: searching for an empty string succeeds in any
        // text, so an unexpected problem would pass unnoticed.
        if (*c.says == '\0') {
            EXPECT_EQ(problem, "") << c.what;
        } else {
            EXPECT_NE(problem.find(c.says), std::string::npos) << c.what << ": " << problem;
        }
    }
}

class ValidationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllTypes();
        WriteFile(assets / "sprites/ok.svg",
                  R"(<svg width="10" height="10"><rect width="5" height="5"/></svg>)");
    }
    // Joins the results of two checks, scenes first and then clip and sprite files. The tests
    // below rely on that order when they pick errors by position.
    std::vector<std::string> Validate() {
        auto codec = std::make_shared<SdlImageCodec>();
        std::vector<std::string> errors =
            ValidateAll(assets, [&](World& scratch) { PrepareValidationWorld(scratch, assets, codec); });
        for (std::string& e : ValidateClipsAndSprites(assets, codec.get())) errors.push_back(std::move(e));
        return errors;
    }
    test::TempDir dir;
    // Initialised from dir, so it has to be declared after it.
    fs::path assets = dir.path();
};

TEST_F(ValidationTest, EveryClipAndSpriteFileIsRead) {
    // An empty scene list keeps the scene check quiet, so the errors below come from the files
    // alone.
    WriteFile(assets / "scenes/build.json", "[]");
    WriteFile(assets / "animations/good.json", R"({ "frames": ["ok.svg"] })");
    WriteFile(assets / "animations/fx/huge.json", R"({ "length": 1e400, "frames": ["ok.svg"] })");
    WriteFile(assets / "animations/lost.json", R"({ "frames": ["ok.svg", "gone.svg"] })");
    WriteFile(assets / "sprites/ui/empty.svg", "");
    WriteFile(assets / "sprites/ui/cut.svg", R"(<svg width="10" height="10"><g>)");
    // A folder with an image's extension is not a sprite file, and the expected list has no entry
    // for it.
    fs::create_directories(assets / "sprites/folder.png");

    // Paths in the messages use forward slashes, which generic_string gives on Windows too.
    const std::string root = assets.generic_string() + "/";
    // The whole list is compared, so order matters: clips before sprites, and by path within each,
    // with fx/huge.json ahead of lost.json. Files in subfolders are found, and the good clip and
    // ok.svg add nothing.
    EXPECT_EQ(Validate(), (std::vector<std::string>{
                              root + "animations/fx/huge.json at /length: number 1e400 is out of range",
                              root + "animations/lost.json at /frames/1: sprite image not found: " + root +
                                  "sprites/gone.svg",
                              root + "sprites/ui/cut.svg: malformed SVG at line 1: <g> is not closed",
                              root + "sprites/ui/empty.svg: empty file",
                          }));
}

TEST_F(ValidationTest, WhatAScenesComponentsNameIsCheckedWhereTheyNameIt) {
    WriteFile(assets / "animations/good.json", R"({ "frames": ["ok.svg"] })");
    // This file is reported twice: where the third scene names it, and as a sprite file in its own
    // right.
    WriteFile(assets / "sprites/endless.svg", R"(<svg width="inf" height="inf"></svg>)");
    // The first case is sound and has to give no error. Each of the others gives exactly one, at
    // the JSON path in "where".
    const struct {
        const char* scene;
        const char* where;
        const char* says;
    } cases[] = {
        {R"({ "objects": [ { "sprite": { "image": "ok.svg" }, "animator": { "clips": ["good"] } } ] })", "",
         ""},
        {R"({ "objects": [ { "sprite": { "image": "nope.svg" } } ] })", "/objects/0/sprite/image",
         "not found"},
        {R"({ "objects": [ { "sprite": { "image": "endless.svg" } } ] })", "/objects/0/sprite/image",
         "it has no size"},
        {R"({ "objects": [ { "canvas": {}, "children": [ { "rect": {}, "image": { "sprite": "nope.svg" } } ] } ] })",
         "/objects/0/children/0/image/sprite", "not found"},
        {R"({ "objects": [ { "particles": { "image": "nope.svg" } } ] })", "/objects/0/particles/image",
         "not found"},
        {R"({ "objects": [ { "animator": { "clips": ["good", "bad"] } } ] })", "/objects/0/animator/clips/1",
         "no animation clip \"bad\""},
        {R"({ "camera": { "orthographicSize": 0 } })", "/camera/orthographicSize",
         "above 0 and at most 10000, got 0"},
        {R"({ "camera": { "orthographicSize": -5 } })", "/camera/orthographicSize", "got -5"},
        {R"({ "objects": [ { "canvas": { "referenceResolution": [0, 1080] } } ] })",
         "/objects/0/canvas/referenceResolution", "above 0 and at most 100000, got [0, 1080]"},
    };
    // Collects the scene names into the JSON list for build.json, S0 to S8, so that errors come
    // back in the order of the cases.
    std::string list;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "S" + std::to_string(i);
        WriteFile(assets / "scenes" / (name + ".json"), cases[i].scene);
        list += (i ? ", \"" : "\"") + name + "\"";
    }
    WriteFile(assets / "scenes/build.json", "[" + list + "]");

    const std::vector<std::string> errors = Validate();
    // Nine cases give eight scene errors, as S0 is sound, and endless.svg adds one for the file
    // itself, which makes nine again. The assertion stops the test here, since the loop below
    // indexes by this count.
    ASSERT_EQ(errors.size(), std::size(cases)) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors.back(), (assets / "sprites/endless.svg").generic_string() +
                                 ": its size is not finite and above 0 (inf x inf)");
    // S0 has no error, so the results are shifted by one: the error for S1 is at index 0.
    for (size_t i = 1; i < std::size(cases); ++i) {
        const std::string where = (assets / "scenes" / ("S" + std::to_string(i) + ".json")).generic_string() +
                                  " at " + cases[i].where + ": ";
        // Searching back from position 0 can match only at the very start, so this tests that the
        // message begins with the file and place.
        EXPECT_EQ(errors[i - 1].rfind(where, 0), 0u) << errors[i - 1] << "\n  expected at: " << where;
        EXPECT_NE(errors[i - 1].find(cases[i].says), std::string::npos) << errors[i - 1];
    }
}

}  // namespace
}  // namespace ws
