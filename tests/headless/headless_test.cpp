// The headless backend on its own, with no SDL anywhere in this executable (the build checks its
// link closure): frames on the simulated clock, runs without rendering, and which frames are
// drawn and written when screenshots are asked for. A recording renderer and an encoder that keeps
// what it is handed stand in for SDL's software renderer and SDL2_image.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/headless/headless_backend.h"
#include "platform/render/image_codec.h"
#include "platform/render/recording_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_renderer.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Keeps each image it is asked to save, by file name; decodes nothing.
class KeepingEncoder : public ImageCodec {
public:
    // Refuses with a reason and leaves the image untouched. The error pointer may be null, so it
    // is tested before the write.
    bool Decode(std::span<const uint8_t>, ImageFormat, PixelSize, Image&, std::string* error) override {
        if (error) *error = "this encoder does not decode";
        return false;
    }
    // Stores a copy with its path in call order, so a test can check what was written and in which
    // sequence.
    bool SavePng(const Image& image, const std::string& path, std::string*) override {
        saved.emplace_back(path, image);
        return true;
    }
    std::vector<std::pair<std::string, Image>> saved;
};

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(assets.path() / "sprites");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a test reads it.
        std::ofstream(assets.path() / "sprites" / "red.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
            << R"(<rect width="100" height="100" fill="#ff0000"/></svg>)";
        options.headless = true;
        options.assetsDir = assets.path();
        options.dataDir = tw.dataDir();
        options.windowSize = {320, 180};
    }
    // Drawing on a recording renderer, saving through the keeping encoder; --no-render gets nothing.
    std::unique_ptr<HeadlessBackend> Start() {
        RenderParts parts;
        // With noRender set the parts stay empty, so a passing test shows that the backend needs
        // neither a renderer nor an encoder in that mode.
        if (!options.noRender) parts = {renderer, encoder, nullptr};
        std::string error;
        auto b = HeadlessBackend::Create(options, parts, &error);
        // ASSERT cannot be used in a function that returns a value. A failure is recorded here and
        // the null handed back, so callers assert on the result before they use it.
        EXPECT_NE(b, nullptr) << error;
        if (b) {
            EXPECT_TRUE(b->Attach(tw.world(), &error)) << error;
        }
        return b;
    }
    // Drives frames by hand in the order begin, world frame, end. The length of each step comes
    // from the backend, so the world's clock moves by what FrameSeconds reports.
    void Run(HeadlessBackend& b, int frames) {
        for (int i = 0; i < frames; ++i) {
            b.BeginFrame(tw.world());
            tw->Frame(b.FrameSeconds());
            b.EndFrame(tw.world());
        }
    }
    // Only the width is set. The height follows from the 100 by 100 picture, so a width of 1 gives
    // a height of 1.
    SpriteRenderer& RedBox() {
        auto& s = tw.Create("box").AddComponent<SpriteRenderer>();
        s.image = "red.svg";
        s.width = 1;
        return s;
    }
    // Counts frames that were drawn, not frames that were simulated; the tests below depend on the
    // two being different.
    uint64_t FramesDrawn() { return tw->FindSystem<RenderSystem>()->stats().frames; }

    // Members are destroyed in reverse order, so the world goes before the asset folder declared
    // ahead of it.
    test::TempDir assets;
    test::TestWorld tw;
    DisplayOptions options;
    // Shared with the backend through Start, so the fixture can still inspect the encoder's images
    // after the backend has used it.
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>(PixelSize{320, 180});
    std::shared_ptr<KeepingEncoder> encoder = std::make_shared<KeepingEncoder>();
};

TEST_F(HeadlessTest, NoRenderNeedsNothingDrawsNothingAndTexturesStillWork) {
    options.noRender = true;
    auto backend = Start();
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(backend->rendering());
    SpriteRenderer& s = RedBox();
    Run(*backend, 5);
    EXPECT_EQ(FramesDrawn(), 0u);
    EXPECT_NEAR(s.size().y, 1, 1e-6f);  // sizes come from the file, not from drawing

    // A renderer service is present even when nothing is drawn: one RGBA pixel goes in as a
    // texture and the same four bytes are read back.
    Renderer* r = tw->Service<Renderer>();
    ASSERT_NE(r, nullptr);
    const uint8_t px[4] = {1, 2, 3, 4};
    TexturePtr t = r->CreateTexture({1, 1}, px);
    Image back;
    ASSERT_TRUE(r->ReadTexture(*t, back));
    EXPECT_EQ(back.At(0, 0), (Rgba8{1, 2, 3, 4}));
    EXPECT_TRUE(backend->Finish(tw.world())) << "nothing to write";
}

TEST_F(HeadlessTest, RefusesScreenshotsWithoutRenderingAndRenderingWithoutARenderer) {
    options.noRender = true;
    options.screenshot = "x.png";
    std::string error;
    // Calls Create directly because Start expects a backend. The parts are empty in both halves,
    // so this first refusal has to name the clashing option and not the absent renderer.
    EXPECT_EQ(HeadlessBackend::Create(options, {}, &error), nullptr);
    EXPECT_NE(error.find("--no-render"), std::string::npos) << error;

    options.noRender = false;
    // Cleared so that the second search cannot match text left over from the first refusal.
    error.clear();
    EXPECT_EQ(HeadlessBackend::Create(options, {}, &error), nullptr);
    EXPECT_NE(error.find("offscreen renderer"), std::string::npos) << error;
}

TEST_F(HeadlessTest, DrawsAndWritesOnlyTheFramesItCaptures) {
    // The times are out of order and 0.25 appears twice. Three drawn frames are expected for these
    // three requests, so sharing a time does not merge two captures into one drawing.
    options.screenshotsAt = {{1.0, "late.png"}, {0.25, "early.png"}, {0.25, "early-too.png"}};
    options.screenshot = "last.png";
    auto backend = Start();
    ASSERT_NE(backend, nullptr);
    RedBox();
    Run(*backend, 70);  // 70 frames of 1/60 s: past both times
    EXPECT_EQ(backend->screenshotsWritten(), 3);
    EXPECT_EQ(FramesDrawn(), 3u) << "only the captures draw, none of the other frames";
    ASSERT_EQ(encoder->saved.size(), 3u);
    EXPECT_EQ(encoder->saved[0].first, "early.png") << "in time order, whatever the order asked";
    EXPECT_EQ(encoder->saved[1].first, "early-too.png");
    EXPECT_EQ(encoder->saved[2].first, "late.png");
    EXPECT_EQ(encoder->saved[0].second.size(), (PixelSize{320, 180}));
    EXPECT_EQ(encoder->saved[0].second.At(2, 2), (Rgba8{0xf6, 0xe7, 0xc9, 255}));  // the default background

    // The plain screenshot is not among the three above. Finish draws it, which takes the count
    // from 3 to 4.
    ASSERT_TRUE(backend->Finish(tw.world()));
    EXPECT_EQ(encoder->saved.back().first, "last.png");
    EXPECT_EQ(FramesDrawn(), 4u);
}

TEST_F(HeadlessTest, AScreenshotWithoutAnEncoderFailsWithTheReason) {
    options.screenshot = "last.png";
    std::string error;
    // A missing encoder does not stop Create or Attach. The failure comes from Finish, when there
    // is a picture to save.
    auto backend = HeadlessBackend::Create(options, {renderer, nullptr, nullptr}, &error);
    ASSERT_NE(backend, nullptr) << error;
    ASSERT_TRUE(backend->Attach(tw.world(), &error));
    Run(*backend, 1);
    EXPECT_FALSE(backend->Finish(tw.world(), &error));
    EXPECT_NE(error.find("no image encoder"), std::string::npos) << error;
}

TEST_F(HeadlessTest, FixedStepNeverWaits) {
    options.noRender = true;
    options.frameStep = 0.02;
    auto backend = Start();
    ASSERT_NE(backend, nullptr);
    Run(*backend, 50);
    // 50 frames of 0.02 s make 1.0 s. The tolerance takes up rounding, as 0.02 has no exact binary
    // form.
    EXPECT_NEAR(tw->time().time, 1.0, 1e-9);
}

}  // namespace
}  // namespace ws
