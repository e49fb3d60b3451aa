// The headless backend: screenshots at game times and of the last frame, drawn offscreen by
// SDL's software renderer, and runs without any rendering.

#include <gtest/gtest.h>

#include "platform/engine/tween.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/make_backend.h"
#include "platform/render/image_library.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/sdl/sdl_image_codec.h"
#include "tests/render/render_fixture.h"

namespace ws {
namespace {

// Reads the whole file into memory and decodes it. A failure is recorded with EXPECT, so the
// caller still gets an Image back; the screenshot test checks its size before looking at pixels.
Image ReadPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image out;
    SdlImageCodec codec;
    std::string error;
    EXPECT_TRUE(codec.Decode(bytes, ImageFormat::Png, {}, out, &error)) << file << ": " << error;
    return out;
}

// Each test changes `options` first and then calls Start(), because the backend is created from
// them there. The backend is a local of the test body, so it is destroyed before the fixture's
// world that it was attached to.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(assets.path() / "sprites");
        // The temporary stream closes at the end of the statement, so the sprite is complete on
        // disk before a backend starts.
        std::ofstream(assets.path() / "sprites" / "red.svg") << test::SquareSvg("#ff0000");
        options.headless = true;
        options.assetsDir = assets.path();
        options.dataDir = tw.dataDir();
        options.windowSize = {320, 180};
    }
    // Returns null when creation fails, after recording the error, so tests assert on the result
    // before using it.
    std::unique_ptr<HeadlessBackend> Start() {
        std::string error;
        auto b = HeadlessBackend::Create(options, &error);
        EXPECT_NE(b, nullptr) << error;
        if (b) {
            EXPECT_TRUE(b->Attach(tw.world(), &error)) << error;
        }
        return b;
    }
    // The backend decides how much game time a frame takes, and the world is stepped by that
    // amount between BeginFrame and EndFrame.
    void Run(HeadlessBackend& b, int frames) {
        for (int i = 0; i < frames; ++i) {
            b.BeginFrame(tw.world());
            tw->Frame(b.FrameSeconds());
            b.EndFrame(tw.world());
        }
    }
    test::TempDir assets;
    test::TempDir out;
    test::TestWorld tw;
    DisplayOptions options;
};

TEST_F(HeadlessTest, ScreenshotsAtGameTimesShowTheSpriteWhereItIs) {
    // The later time is listed first, so the shots can't depend on the order they are given in.
    options.screenshotsAt = {{1.0, (out.path() / "late.png").string()}, {0.25, (out.path() / "early.png").string()}};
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

    // The slide lasts from 0.3 s to 0.8 s, so the shot at 0.25 s sees its start and the one at 1.0
    // s its end. The 70 frames must carry game time past 1.0 s, or the late shot is not taken.
    Run(*backend, 70);
    EXPECT_EQ(backend->screenshotsWritten(), 2);
    EXPECT_EQ(tw->FindSystem<RenderSystem>()->stats().frames, 2u);  // only the captured frames drew

    // 320 x 180: 18 px a unit; x = -4 is pixel 88, x = 4 is 232.
    const Image early = ReadPng(out.path() / "early.png");
    const Image late = ReadPng(out.path() / "late.png");
    ASSERT_EQ(early.size(), (PixelSize{320, 180}));
    ASSERT_EQ(late.size(), (PixelSize{320, 180}));
    const Rgba8 red{255, 0, 0, 255};
    // The sprite is 2 units wide, 36 px, so at x = -4 it covers about pixels 70 to 106, well clear
    // of 232.
    EXPECT_EQ(early.At(88, 90), red);
    EXPECT_NE(early.At(232, 90), red);
    EXPECT_EQ(late.At(232, 90), red);
    EXPECT_NE(late.At(88, 90), red);
    EXPECT_EQ(late.At(2, 2), (Rgba8{0xf6, 0xe7, 0xc9, 255}));  // the default background
}

TEST_F(HeadlessTest, LastFrameScreenshotIsWrittenByFinish) {
    options.screenshot = (out.path() / "last.png").string();
    auto backend = Start();
    ASSERT_NE(backend, nullptr);
    GameObject& o = tw.Create("box");
    auto& s = o.AddComponent<SpriteRenderer>();
    s.image = "red.svg";
    s.width = 1;
    Run(*backend, 3);
    // Nothing is written while frames run. The box moves before the one further frame, so the
    // picture must come from that frame and not an earlier one.
    EXPECT_FALSE(std::filesystem::exists(options.screenshot));
    o.transform().SetPosition({5, 2, 0});
    Run(*backend, 1);
    ASSERT_TRUE(backend->Finish(tw.world()));
    const Image last = ReadPng(options.screenshot);
    // At 18 px a unit, (5, 2) is 90 px right of the centre and 36 px above it; pixel rows count
    // downwards, hence the minus.
    EXPECT_EQ(last.At(160 + 90, 90 - 36), (Rgba8{255, 0, 0, 255}));
}

TEST_F(HeadlessTest, NoRenderDrawsNothingButTexturesStillWork) {
    options.noRender = true;
    auto backend = Start();
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(backend->rendering());
    GameObject& o = tw.Create("box");
    auto& s = o.AddComponent<SpriteRenderer>();
    s.image = "red.svg";
    s.width = 1;
    Run(*backend, 5);
    EXPECT_EQ(tw->FindSystem<RenderSystem>()->stats().frames, 0u);
    EXPECT_NEAR(s.size().y, 1, 1e-6f);  // sizes come from the file, not from drawing

    Renderer* r = tw->Service<Renderer>();
    ASSERT_NE(r, nullptr);
    const uint8_t px[4] = {1, 2, 3, 4};
    TexturePtr t = r->CreateTexture({1, 1}, px);
    Image back;
    ASSERT_TRUE(r->ReadTexture(*t, back));
    EXPECT_EQ(back.At(0, 0), (Rgba8{1, 2, 3, 4}));

    // `noRender` is still set, so asking for a screenshot as well is a contradiction that Create
    // refuses, naming the flag.
    options.screenshot = "x.png";
    std::string error;
    EXPECT_EQ(HeadlessBackend::Create(options, &error), nullptr);
    EXPECT_NE(error.find("--no-render"), std::string::npos);
}

TEST_F(HeadlessTest, FixedStepNeverWaits) {
    options.frameStep = 0.02;
    auto backend = Start();
    ASSERT_NE(backend, nullptr);
    Run(*backend, 50);
    // 50 frames of 0.02 s make 1.0 s of game time, however long they really took.
    EXPECT_NEAR(tw->time().time, 1.0, 1e-9);
}

TEST(MakeBackend, FallsBackToHeadlessWithoutADisplay) {
    const char* saved[3] = {std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER")};
    std::string copies[3];
    // The values are copied before unsetenv, which may invalidate the pointers getenv returned.
    // After that `saved` only tells which variables were set.
    for (int i = 0; i < 3; ++i) copies[i] = saved[i] ? saved[i] : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    DisplayOptions options;
    options.windowSize = {64, 36};
    std::string error, notice;
    // `headless` is not requested here, so the fallback has to come from the missing display. The
    // checks below are EXPECTs, so a failure still reaches the loop that restores the environment.
    auto backend = MakeBackend(options, &error, &notice);
    EXPECT_NE(dynamic_cast<HeadlessBackend*>(backend.get()), nullptr) << error;
    EXPECT_NE(notice.find("running headless"), std::string::npos);
    // Same order as `saved`, since the loop pairs them by index; a variable that was not set
    // before stays unset.
    const char* names[3] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    for (int i = 0; i < 3; ++i)
        if (saved[i]) setenv(names[i], copies[i].c_str(), 1);
}

}  // namespace
}  // namespace ws
