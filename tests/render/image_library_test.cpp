// Pictures: reading sizes from headers, rasterising SVGs at the drawn size, and the memory and
// disk caches keyed by content and size.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/camera.h"
#include "platform/engine/tween.h"
#include "platform/render/raster_cache.h"
#include "tests/render/render_fixture.h"

namespace ws {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(ProbeImage, ReadsSvgSizesAndPngHeaders) {
    const struct {
        std::string text;
        float w, h;
    } svgs[] = {
        {R"(<svg width="260" height="120" viewBox="0 0 10 10">)", 260, 120},
        {R"(<?xml version="1.0"?><svg xmlns="x" viewBox="0 0 320 220">)", 320, 220},
        {R"(<svg viewBox="0,0,64,32" width="100%">)", 64, 32},     // relative width: the viewBox
        {R"(<svg
              stroke-width="5" width='40px' height='30px'>)", 40, 30},  // no clash with stroke-width
        {R"(<svg width="72pt" height="1in">)", 96, 96},
    };
    for (const auto& c : svgs) {
        const ImageHeader h = ProbeImage(Bytes(c.text));
        EXPECT_EQ(h.format, ImageFormat::Svg) << c.text;
        EXPECT_FLOAT_EQ(h.width, c.w) << c.text;
        EXPECT_FLOAT_EQ(h.height, c.h) << c.text;
    }
    EXPECT_FALSE(ProbeImage(Bytes("<svg>")).ok());
    EXPECT_FALSE(ProbeImage(Bytes("hello")).ok());

    const uint8_t png[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                             0, 0, 1, 0, 0, 0, 0, 200};
    const ImageHeader p = ProbeImage(png);
    EXPECT_EQ(p.format, ImageFormat::Png);
    EXPECT_EQ(p.width, 256);
    EXPECT_EQ(p.height, 200);
}

TEST(ImageBuckets, RoundUpTheLongerSideKeepingTheAspect) {
    const struct {
        Vec2 natural;
        PixelSize wanted, bucket;
    } cases[] = {
        {{100, 100}, {10, 10}, {16, 16}},
        {{100, 100}, {100, 100}, {128, 128}},
        {{100, 100}, {129, 100}, {192, 192}},
        {{200, 100}, {150, 75}, {192, 96}},
        {{200, 100}, {10, 90}, {192, 96}},        // stretched tall: the taller need wins
        {{100, 100}, {9000, 9000}, {4096, 4096}},  // capped
    };
    for (const auto& c : cases) EXPECT_EQ(ImageLibrary::Bucket(c.natural, c.wanted), c.bucket);
}

class ImageLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { fx.WriteSprite("food/carrot.svg", test::SquareSvg("#f08a24")); }
    const Texture* DrawnTexture() {
        fx.Frame();
        return fx.renderer->batches().empty() ? nullptr : fx.renderer->batches()[0].texture;
    }
    test::RenderFixture fx;
};

TEST_F(ImageLibraryTest, RasterSizeFollowsTheScreen) {
    SpriteRenderer& s = fx.Sprite("carrot", "food/carrot.svg", 2);  // 144 px at 720p
    const Texture* t = DrawnTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size(), (PixelSize{144, 144}));  // exactly as drawn

    fx.renderer->SetOutputSize({2560, 1440});  // 288 px: too small to draw from, made again at once
    EXPECT_EQ(DrawnTexture()->size(), (PixelSize{288, 288}));

    fx.renderer->SetOutputSize({1920, 1080});  // 216 px: the larger raster serves while it settles
    EXPECT_EQ(DrawnTexture()->size(), (PixelSize{288, 288}));
    for (int i = 0; i < 3; ++i) fx.Frame();
    EXPECT_EQ(DrawnTexture()->size(), (PixelSize{216, 216}));  // then one of exactly its size
    s.transform().SetLocalScale({0.4f, 0.4f, 1});  // 86.4 px
    for (int i = 0; i < 4; ++i) fx.Frame();
    EXPECT_EQ(DrawnTexture()->size(), (PixelSize{87, 87}));
    EXPECT_EQ(fx.images->stats().rasterised, 4);
}

TEST_F(ImageLibraryTest, AScaleInIsRasterisedOnceAtTheSizeItGrowsTo) {
    // A dish popping in: its parent grows from a fifth of its size over half a second.
    GameObject& pop = fx.tw.Create("pop");
    pop.transform().SetLocalScale({0.2f, 0.2f, 1});
    fx.Sprite("dish", "food/carrot.svg", 2, &pop);
    fx.tw->tweens().Scale(pop, {1, 1, 1}, 0.5f);
    const Texture* first = DrawnTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), (PixelSize{144, 144}));  // the size it will end at
    for (int i = 0; i < 45; ++i) fx.Frame();
    EXPECT_EQ(DrawnTexture()->size(), (PixelSize{144, 144}));
    EXPECT_EQ(fx.images->stats().rasterised, 1);
}

TEST_F(ImageLibraryTest, APulseForeverIsNotRasterisedAgainAtEachTurn) {
    // A play button breathing in and out: it rests for a few frames at each turn of the pulse.
    GameObject& pulse = fx.tw.Create("pulse");
    fx.Sprite("play", "food/carrot.svg", 2, &pulse);
    fx.tw->tweens().Scale(pulse, {1.1f, 1.1f, 1}, 0.6f).Loops(-1, LoopType::Yoyo);
    for (int i = 0; i < 240; ++i) fx.Frame();
    EXPECT_LE(fx.images->stats().rasterised, 2);
    EXPECT_GE(DrawnTexture()->size().width, 158);  // the largest size it is drawn at, 144 × 1.1
}

TEST_F(ImageLibraryTest, CachesInMemoryAndOnDiskByContentAndSize) {
    fx.Sprite("a", "food/carrot.svg", 2);
    fx.Sprite("b", "food/carrot.svg", 2);
    fx.Frame();
    EXPECT_EQ(fx.images->stats().rasterised, 1);
    EXPECT_EQ(fx.images->stats().memoryHits, 1);
    ASSERT_EQ(fx.renderer->batches().size(), 1u);  // one texture, one batch
    const auto cacheDir = fx.tw.dataDir() / "raster-cache";
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(cacheDir)) {
        ++files;
        EXPECT_NE(e.path().filename().string().find("-144x144.rgba"), std::string::npos) << e.path();
    }
    EXPECT_EQ(files, 1);

    // A new run: new sprites, nothing in memory; the disk cache answers.
    auto newRun = [&] {
        for (GameObject* root : fx.tw->RootObjects()) fx.tw->Destroy(*root);
        fx.tw.Frames(1);
        fx.MakeLibrary();
        fx.Sprite("c", "food/carrot.svg", 2);
        return DrawnTexture();
    };
    const Texture* t = newRun();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(fx.images->stats().rasterised, 0);
    EXPECT_EQ(fx.images->stats().diskHits, 1);
    Image pixels;
    ASSERT_TRUE(fx.renderer->ReadTexture(*t, pixels));
    EXPECT_EQ(pixels.At(72, 72), (Rgba8{0xf0, 0x8a, 0x24, 255}));

    // The same path with new content is a new picture, never the stale raster.
    fx.WriteSprite("food/carrot.svg", test::SquareSvg("#6ab04c"));
    t = newRun();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(fx.images->stats().rasterised, 1);
    ASSERT_TRUE(fx.renderer->ReadTexture(*t, pixels));
    EXPECT_EQ(pixels.At(72, 72), (Rgba8{0x6a, 0xb0, 0x4c, 255}));
}

TEST_F(ImageLibraryTest, BadPicturesAreReportedOnceAndDrawNothing) {
    fx.WriteSprite("broken.svg", "not an image at all");
    fx.Sprite("missing", "food/none.svg", 1);
    fx.Sprite("broken", "broken.svg", 1);
    fx.Frame();
    fx.Frame();
    EXPECT_TRUE(fx.renderer->batches().empty());
    int missing = 0, broken = 0;
    for (const LogLine& l : fx.tw.log().lines) {
        missing += l.text.find("food/none.svg") != std::string::npos;
        broken += l.text.find("broken.svg") != std::string::npos;
    }
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(broken, 1);
}

TEST_F(ImageLibraryTest, PngsAreUsedAtTheirOwnSize) {
    Image img(8, 4, {10, 20, 30, 255});
    SdlImageCodec codec;
    ASSERT_TRUE(codec.SavePng(img, (fx.assets.path() / "sprites" / "tile.png").string(), nullptr));
    SpriteRenderer& s = fx.Sprite("tile", "tile.png", -1);
    EXPECT_EQ(s.size(), (Vec2{0.08f, 0.04f}));
    s.width = 5;  // drawn large: still the same texture
    const Texture* t = DrawnTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size(), (PixelSize{8, 4}));
    EXPECT_EQ(fx.images->stats().rasterised, 0);
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// The first bytes of a PNG whose header claims a size (the rest of the file is missing).
std::string PngClaiming(uint32_t width, uint32_t height) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xff));
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}

std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The one cache entry the folder holds whose name ends with `suffix`.
std::filesystem::path EntryEndingWith(const std::filesystem::path& dir, const std::string& suffix) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return e.path();
    }
    return {};
}

TEST_F(ImageLibraryTest, ACacheEntryThatIsNotWhatItsNameSaysIsDroppedAndMadeAgain) {
    const auto cacheDir = fx.tw.dataDir() / "raster-cache";
    // A run fills the cache at 15 and at 144 pixels.
    fx.Sprite("tiny", "food/carrot.svg", 0.2f);
    fx.Sprite("carrot", "food/carrot.svg", 2);
    fx.Frame();
    const std::filesystem::path small = EntryEndingWith(cacheDir, "-15x15" + std::string(RasterCache::kExtension));
    const std::filesystem::path entry = EntryEndingWith(cacheDir, "-144x144" + std::string(RasterCache::kExtension));
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(entry.empty());
    const std::string good = FileText(entry);

    uint8_t rawHeader[RasterCache::kHeaderBytes];
    RasterCache::WriteHeader(rawHeader, {20000, 20000}, {});
    const struct {
        const char* what;
        std::string bytes;
    } planted[] = {
        {"a whole entry of another size", FileText(small)},
        {"a PNG claiming 20000x20000", PngClaiming(20000, 20000)},
        {"an entry header claiming 20000x20000", std::string(reinterpret_cast<char*>(rawHeader), sizeof rawHeader) + "tail"},
        {"the first half of the entry", good.substr(0, good.size() / 2)},
        {"the entry with one byte changed", good.substr(0, good.size() - 1) + static_cast<char>(good.back() ^ 0x5a)},
        {"not an entry at all", "hello"},
    };
    for (const auto& c : planted) {
        std::ofstream(entry, std::ios::binary | std::ios::trunc) << c.bytes;
        for (GameObject* root : fx.tw->RootObjects()) fx.tw->Destroy(*root);
        fx.tw.Frames(1);
        fx.MakeLibrary();  // a new run: nothing in memory
        fx.Sprite("carrot", "food/carrot.svg", 2);
        const Texture* t = DrawnTexture();
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_EQ(t->size(), (PixelSize{144, 144})) << c.what;
        EXPECT_EQ(fx.images->stats().diskHits, 0) << c.what;
        EXPECT_EQ(fx.images->stats().rasterised, 1) << c.what;
        Image pixels;
        ASSERT_TRUE(fx.renderer->ReadTexture(*t, pixels));
        EXPECT_EQ(pixels.At(72, 72), (Rgba8{0xf0, 0x8a, 0x24, 255})) << c.what;
        EXPECT_EQ(FileText(entry), good) << c.what << ": the entry is written again";
    }
}

TEST_F(ImageLibraryTest, PicturesTooLargeToDecodeAreRefusedBeforeDecoding) {
    // A PNG sprite claiming 20000x20000 would take 1.6 GB to decode: it is refused by its header.
    fx.WriteSprite("huge.png", PngClaiming(20000, 20000));
    std::string why;
    EXPECT_FALSE(fx.images->Check("huge.png", &why));
    EXPECT_NE(why.find("too large"), std::string::npos) << why;
    EXPECT_NE(why.find("20000x20000"), std::string::npos) << why;
    fx.Sprite("huge", "huge.png", 3);
    fx.Frame();
    fx.Frame();
    EXPECT_TRUE(fx.renderer->batches().empty());
    EXPECT_EQ(fx.images->stats().decoded, 0);
    int reported = 0;
    for (const LogLine& l : fx.tw.log().lines) reported += l.text.find("huge.png") != std::string::npos;
    EXPECT_EQ(reported, 1);

    // An SVG as large is rasterised at its own size only up to the largest raster.
    fx.WriteSprite("wide.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"200\">"
                               "<rect width=\"20000\" height=\"200\" fill=\"#c0392b\"/></svg>");
    Image pixels;
    ASSERT_TRUE(fx.images->LoadImage("wide.svg", {}, pixels));
    EXPECT_EQ(pixels.size(), (PixelSize{ImageLibrary::kMaxRasterSide, 41}));
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

TEST_F(ImageLibraryTest, AScenesPicturesAreMadeAheadWhenItIsWarmedAndWhatItDoesNotUseGoes) {
    fx.WriteSprite("food/leek.svg", test::SquareSvg("#6ab04c"));
    const PixelSize out = fx.renderer->OutputSize();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            fx.images->Upload(*fx.renderer, std::chrono::milliseconds(100));
            fx.Frame();
        }
    };
    // The kitchen draws a carrot and a leek; the shop, after it, only the carrot.
    fx.images->SceneStarted("Kitchen", out);
    SpriteRenderer& carrot = fx.Sprite("carrot", "food/carrot.svg", 2);
    SpriteRenderer& leek = fx.Sprite("leek", "food/leek.svg", 1);
    frames(2);
    const size_t both = fx.images->textureBytes();
    fx.images->SceneStarted("Shop", out);
    fx.tw->Destroy(leek.gameObject());
    frames(100);  // past its first moments: the leek, unused and unheld, is gone
    EXPECT_LT(fx.images->textureBytes(), both);
    EXPECT_GT(fx.images->textureBytes(), 0u);
    fx.tw->Destroy(carrot.gameObject());
    fx.images->SceneStarted("Menu", out);  // the shop's list is kept too

    // A new run warms the kitchen before it starts: both pictures are made ahead, and drawing
    // them takes them from memory.
    fx.MakeLibrary();
    fx.images->Warm("Kitchen", out);
    frames(1);
    EXPECT_EQ(fx.images->stats().diskHits, 2);
    EXPECT_EQ(fx.images->textureBytes(), both);
    fx.images->SceneStarted("Kitchen", out);
    fx.Sprite("carrot", "food/carrot.svg", 2);
    fx.Sprite("leek", "food/leek.svg", 1);
    frames(1);
    EXPECT_EQ(fx.images->stats().diskHits, 2);
    EXPECT_EQ(fx.images->stats().rasterised, 0);
    EXPECT_EQ(fx.images->stats().memoryHits, 2);
}

// Pictures made ahead for a scene that then does not come (the player went elsewhere) are not
// kept for it: once the scene that came has had its first moments, they are gone.
TEST_F(ImageLibraryTest, PicturesMadeAheadForASceneThatDoesNotComeGo) {
    const PixelSize out = fx.renderer->OutputSize();
    fx.images->SceneStarted("Kitchen", out);
    SpriteRenderer& carrot = fx.Sprite("carrot", "food/carrot.svg", 2);
    fx.Frame();
    fx.tw->Destroy(carrot.gameObject());
    fx.images->SceneStarted("Menu", out);  // the kitchen's list is kept

    fx.MakeLibrary();
    fx.images->Warm("Kitchen", out);
    fx.images->SceneStarted("Shop", out);
    for (int i = 0; i < 100; ++i) {
        fx.images->Upload(*fx.renderer, std::chrono::milliseconds(100));
        fx.Frame();
    }
    EXPECT_EQ(fx.images->textureBytes(), 0u);
}

// A backdrop made wide enough for the widest screens shows well under all of itself on a 16:9
// one: only about the part that shows is kept, drawn where that part belongs (mirrored or not),
// and a later run warms that same part.
TEST_F(ImageLibraryTest, ABackdropLargerThanTheViewKeepsThePartThatShows) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2400\" height=\"1350\">";
    for (int x = 0; x < 2400; x += 100)  // stripes, so a part taken from the wrong place shows
        for (int y = 0; y < 1350; y += 150)
            svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"100\" height=\"150\" fill=\"#" +
                   "0123456789abcdef"[x / 100 % 16] + std::string("4") + "0123456789abcdef"[y / 150 % 16] + "\"/>";
    svg += "</svg>";
    fx.WriteSprite("kitchen/wall.svg", svg);
    const PixelSize out = fx.renderer->OutputSize();
    const float ppu = View::Of(fx.tw.world(), out).PixelsPerUnit();
    auto whole = [](float units) { return static_cast<int>(std::ceil(units - 0.01f)); };
    const PixelSize kDrawn{whole(24 * ppu), whole(13.5f * ppu)};  // 24 by 13.5 units
    // The stripe's colour at a point of the picture, in units from its top-left (a stripe is a
    // unit wide and one and a half tall).
    auto stripe = [](float ux, float uy) {
        return Rgba8{static_cast<uint8_t>(static_cast<int>(ux) % 16 * 17), 0x44,
                     static_cast<uint8_t>(static_cast<int>(uy / 1.5f) % 16 * 17), 255};
    };
    for (const bool mirrored : {false, true}) {
        fx.MakeLibrary();
        fx.images->SceneStarted("Kitchen", out);
        SpriteRenderer& wall = fx.Sprite("wall", "kitchen/wall.svg", 24);
        wall.flipX = mirrored;
        fx.Frame();
        ASSERT_EQ(fx.renderer->batches().size(), 1u);
        const auto& batch = fx.renderer->batches()[0];
        ASSERT_NE(batch.texture, nullptr);
        const PixelSize kept = batch.texture->size();
        EXPECT_LT(kept.width * kept.height, kDrawn.width * kDrawn.height * 3 / 4) << mirrored;
        Image texels;
        ASSERT_TRUE(fx.renderer->ReadTexture(*batch.texture, texels));
        // Each screen pixel shows the picture's pixel there: the texel the quad's uv gives it.
        const Vertex& tl = batch.vertices[0];
        const Vertex& br = batch.vertices[2];
        // Screen pixels clear of the stripes' edges either way round.
        for (const auto& [x, y] : {std::pair{0, 0}, {1279, 0}, {0, 719}, {1279, 719}, {650, 360}, {97, 603}}) {
            const float u = tl.uv.x + (x + 0.5f - tl.position.x) / (br.position.x - tl.position.x) * (br.uv.x - tl.uv.x);
            const float v = tl.uv.y + (y + 0.5f - tl.position.y) / (br.position.y - tl.position.y) * (br.uv.y - tl.uv.y);
            ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1) << x << "," << y << " mirrored " << mirrored;
            const float ux = (x + 0.5f - (out.width * 0.5f - 12 * ppu)) / ppu;
            const float uy = (y + 0.5f - (out.height * 0.5f - 6.75f * ppu)) / ppu;
            EXPECT_EQ(texels.At(static_cast<int>(u * kept.width), static_cast<int>(v * kept.height)),
                      stripe(mirrored ? 24 - ux : ux, uy))
                << x << "," << y << " mirrored " << mirrored;
        }
        fx.tw->Destroy(wall.gameObject());
        fx.images->SceneStarted("Menu", out);  // the kitchen's list is kept
        fx.Frame();
    }

    // A camera the player pans across it: the part kept is all the pan may show.
    GameObject& eye = fx.tw.Create("camera");
    eye.transform().SetPosition({0, 0, -10});
    auto& camera = eye.AddComponent<Camera>();
    camera.travel = {-12, -5, 24, 10};
    SpriteRenderer& panned = fx.Sprite("panned", "kitchen/wall.svg", 24);
    fx.Frame();
    ASSERT_EQ(fx.renderer->batches().size(), 1u);
    ASSERT_NE(fx.renderer->batches()[0].texture, nullptr);
    EXPECT_EQ(fx.renderer->batches()[0].texture->size().width, kDrawn.width);
    fx.tw->Destroy(panned.gameObject());
    fx.tw->Destroy(eye);
    fx.images->SceneStarted("Menu", out);
    fx.Frame();

    // One that slides about the view outgrows its part: after the second time it is kept whole.
    SpriteRenderer& slider = fx.Sprite("slider", "kitchen/wall.svg", 24);
    for (int step = 0; step < 4; ++step) {
        slider.transform().SetPosition({0.5f * static_cast<float>(step), 0, 0});  // still over all the view
        for (int i = 0; i < 2; ++i) fx.Frame();
    }
    ASSERT_EQ(fx.renderer->batches().size(), 1u);
    EXPECT_EQ(fx.renderer->batches()[0].texture->size(), kDrawn);
    fx.tw->Destroy(slider.gameObject());
    fx.images->SceneStarted("Menu", out);
    fx.Frame();

    // A new run warms the kitchen: the part, from the disk cache.
    fx.MakeLibrary();
    fx.images->Warm("Kitchen", out);
    fx.images->Upload(*fx.renderer, std::chrono::milliseconds(100));
    EXPECT_EQ(fx.images->stats().diskHits, 1);
    EXPECT_LT(fx.images->textureBytes(), static_cast<size_t>(kDrawn.width) * static_cast<size_t>(kDrawn.height) * 3);
    EXPECT_GT(fx.images->textureBytes(), 0u);
}

}  // namespace
}  // namespace ws
