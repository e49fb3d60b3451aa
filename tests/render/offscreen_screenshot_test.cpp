// Headless screenshots as the app takes them: the headless backend drawing offscreen with SDL's
// software renderer and writing PNGs with SDL2_image, at game times and of the last frame.

#include <gtest/gtest.h>

#include "platform/engine/tween.h"
#include "platform/headless/headless_backend.h"
#include "platform/render/image_library.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/sdl/sdl_image_codec.h"
#include "tests/render/render_fixture.h"
#include "tests/render/sdl_headless.h"

namespace ws {
namespace {

// Reads the whole file as bytes and decodes them as PNG. The check is an EXPECT because gtest's
// ASSERT macros need a void function, so after a failed decode the caller still gets an image and
// goes on to its own checks.
Image ReadPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image out;
    SdlImageCodec codec;
    std::string error;
    EXPECT_TRUE(codec.Decode(bytes, ImageFormat::Png, {}, out, &error)) << file << ": " << error;
    return out;
}

// Members are destroyed in reverse order, so the world goes before the two temporary folders. Each
// test keeps its backend as a local, which ends before the world does.
class OffscreenScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(assets.path() / "sprites");
        std::ofstream(assets.path() / "sprites" / "red.svg") << test::SquareSvg("#ff0000");
        options.headless = true;
        options.assetsDir = assets.path();
        options.dataDir = tw.dataDir();
        options.windowSize = {320, 180};
    }
    // Hands over the options as they stand, so a test sets its screenshot fields before calling
    // this.
    std::unique_ptr<HeadlessBackend> Start() {
        std::string error;
        auto b = test::StartSdlHeadless(tw.world(), options, &error);
        EXPECT_NE(b, nullptr) << error;
        return b;
    }
    void Run(HeadlessBackend& b, int frames) {
        for (int i = 0; i < frames; ++i) test::RunFrame(b, tw.world());
    }
    test::TempDir assets;
    test::TempDir out;
    test::TestWorld tw;
    DisplayOptions options;
};

TEST_F(OffscreenScreenshotTest, ScreenshotsAtGameTimesShowTheSpriteWhereItIs) {
    // The later shot is listed first, so the list order differs from the time order. 0.25 falls
    // before the slide's 0.3 s delay ends, and 1.0 falls after the slide is over at 0.3 + 0.5 =
    // 0.8 s.
    options.screenshotsAt = {{1.0, (out.path() / "late.png").string()},
                             {0.25, (out.path() / "early.png").string()}};
    auto backend = Start();
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(tw->FindSystem<RenderSystem>()->framesEnabled());

    GameObject& o = tw.Create("box");
    auto& s = o.AddComponent<SpriteRenderer>();
    s.image = "red.svg";
    s.width = 2;
    o.transform().SetPosition({-4, 0, 0});
    // Slides right between the two shots.
    tw->tweens().Move(o, {4, 0, 0}, 0.5f).Delay(0.3f);

    // Enough frames to carry game time past the later shot at 1.0 s.
    Run(*backend, 70);
    EXPECT_EQ(backend->screenshotsWritten(), 2);
    EXPECT_EQ(tw->FindSystem<RenderSystem>()->stats().frames, 2u);  // only the captured frames drew

    // 320 x 180: 18 px a unit; x = -4 is pixel 88, x = 4 is 232.
    const Image early = ReadPng(out.path() / "early.png");
    const Image late = ReadPng(out.path() / "late.png");
    ASSERT_EQ(early.size(), (PixelSize{320, 180}));
    ASSERT_EQ(late.size(), (PixelSize{320, 180}));
    const Rgba8 red{255, 0, 0, 255};
    // The box is 2 units, 36 px, wide, so each probe hits its centre and the other position, 144
    // px away, is well clear of it.
    EXPECT_EQ(early.At(88, 90), red);
    EXPECT_NE(early.At(232, 90), red);
    EXPECT_EQ(late.At(232, 90), red);
    EXPECT_NE(late.At(88, 90), red);
    EXPECT_EQ(late.At(2, 2), (Rgba8{0xf6, 0xe7, 0xc9, 255}));  // the default background
}

TEST_F(OffscreenScreenshotTest, LastFrameScreenshotIsWrittenByFinish) {
    options.screenshot = (out.path() / "last.png").string();
    auto backend = Start();
    ASSERT_NE(backend, nullptr);
    GameObject& o = tw.Create("box");
    auto& s = o.AddComponent<SpriteRenderer>();
    s.image = "red.svg";
    s.width = 1;
    Run(*backend, 3);
    // Running frames writes no file; the last-frame shot waits for Finish().
    EXPECT_FALSE(std::filesystem::exists(options.screenshot));
    // Moved after three frames, so a picture kept from an earlier frame would show the box at the
    // centre and fail.
    o.transform().SetPosition({5, 2, 0});
    Run(*backend, 1);
    ASSERT_TRUE(backend->Finish(tw.world()));
    const Image last = ReadPng(options.screenshot);
    // 5 units right is 5 * 18 = 90 px, and 2 units up is 36 px, subtracted because image rows run
    // downwards: pixel (250, 54).
    EXPECT_EQ(last.At(160 + 90, 90 - 36), (Rgba8{255, 0, 0, 255}));
}

}  // namespace
}  // namespace ws
