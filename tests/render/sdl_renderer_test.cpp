// The SDL renderer offscreen: textures up and back, geometry and clipping in the captured
// pixels, and text through the glyph atlas.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/fonts.h"
#include "platform/render/display_options.h"
#include "platform/sdl/sdl_fonts.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/software_blit.h"

namespace ws {
namespace {

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        renderer = MakeOffscreenRenderer({64, 48}, &error);
        ASSERT_NE(renderer, nullptr) << error;
    }
    std::shared_ptr<SdlRenderer> renderer;
};

TEST_F(SdlRendererTest, TexturesUpdateByRectangleAndReadBack) {
    Image img(4, 4, {255, 0, 0, 255});
    TexturePtr t = renderer->CreateTexture(img, {TextureFilter::Nearest, true});
    ASSERT_NE(t, nullptr);
    const uint8_t patch[2 * 2 * 4] = {0, 255, 0, 128, 0, 255, 0, 128, 0, 0, 255, 0, 0, 0, 255, 0};
    const PixelRect r{1, 2, 2, 2};
    ASSERT_TRUE(renderer->UpdateTexture(*t, &r, patch, 8));
    const PixelRect outside{3, 3, 2, 2};
    EXPECT_FALSE(renderer->UpdateTexture(*t, &outside, patch, 8));

    Image back;
    ASSERT_TRUE(renderer->ReadTexture(*t, back));
    EXPECT_EQ(back.At(0, 0), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(back.At(1, 2), (Rgba8{0, 255, 0, 128}));  // alpha comes back unblended
    EXPECT_EQ(back.At(2, 3), (Rgba8{0, 0, 255, 0}));
}

TEST_F(SdlRendererTest, GeometryAndClipShowInTheCapture) {
    renderer->Clear({0, 0, 0, 1});
    const PixelRect clip{0, 0, 32, 48};
    renderer->SetClip(&clip);
    renderer->FillRect({8, 8, 48, 32}, {1, 1, 1, 1});  // half of it clipped away
    renderer->SetClip(nullptr);
    TexturePtr t = renderer->CreateTexture(Image(2, 2, {0, 0, 255, 255}));
    DrawList list(*renderer);
    const Rgba8 half{255, 255, 255, 128};
    // A tilted quad: drawn as triangles, tinted half transparent.
    const Vertex q[4] = {{{40, 30}, half, {0, 0}}, {{60, 34}, half, {1, 0}}, {{56, 46}, half, {1, 1}}, {{38, 44}, half, {0, 1}}};
    list.AddQuad(t.get(), q);
    list.Flush();

    Image shot;
    ASSERT_TRUE(renderer->ReadScreen(shot));
    ASSERT_EQ(shot.size(), (PixelSize{64, 48}));
    EXPECT_EQ(shot.At(20, 20), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(shot.At(40, 20), (Rgba8{0, 0, 0, 255}));  // clipped
    const Rgba8 blended = shot.At(50, 40);
    EXPECT_NEAR(blended.b, 128, 2);
    EXPECT_EQ(blended.r, 0);

    Image part;
    ASSERT_TRUE(renderer->ReadPixels({60, 40, 10, 10}, part));
    EXPECT_EQ(part.size(), (PixelSize{4, 8}));  // clipped to the output
}

// Quads that are rectangles go out as copies in the software renderer; they must look like the
// same quads drawn as triangles, turned, flipped and mirrored alike.
TEST(SdlSoftwareQuads, CopiesLookLikeTriangles) {
    // Large enough that the quads stay at full resolution (big turned quads are drawn at half).
    constexpr int kSide = 160;
    auto r = MakeOffscreenRenderer({kSide, kSide}, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->software());
    Image quadrants(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            quadrants.Set(x, y, x < 8 ? (y < 8 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 255, 0, 255})
                                      : (y < 8 ? Rgba8{0, 0, 255, 255} : Rgba8{255, 255, 0, 255}));
    TexturePtr t = r->CreateTexture(quadrants, {TextureFilter::Nearest});

    auto corners = [](float angleDeg, float w, float h, bool mirror, Vec2 (&p)[4]) {
        const float a = angleDeg * kDegToRad;
        const Vec2 ux{std::cos(a), std::sin(a)}, uy{-std::sin(a) * (mirror ? -1.f : 1.f), std::cos(a) * (mirror ? -1.f : 1.f)};
        const Vec2 c{48, 48};
        p[0] = c - ux * (w / 2) - uy * (h / 2);
        p[1] = c + ux * (w / 2) - uy * (h / 2);
        p[2] = c + ux * (w / 2) + uy * (h / 2);
        p[3] = c - ux * (w / 2) + uy * (h / 2);
    };
    const struct {
        float angle;
        bool flipU, mirror;
    } cases[] = {{0, false, false}, {30, false, false}, {-75, true, false}, {120, false, true}, {0, true, true}};
    for (const auto& c : cases) {
        Vec2 p[4];
        corners(c.angle, 60, 40, c.mirror, p);
        const float u0 = c.flipU ? 1.f : 0.f, u1 = 1 - u0;
        const Rgba8 tint{255, 255, 255, 255};
        const Vertex q[4] = {{p[0], tint, {u0, 0}}, {p[1], tint, {u1, 0}}, {p[2], tint, {u1, 1}}, {p[3], tint, {u0, 1}}};
        Image asCopy, asTriangles;
        r->Clear({0, 0, 0, 1});
        const int quad[6] = {0, 1, 2, 0, 2, 3};
        r->DrawGeometry(t.get(), q, quad);
        ASSERT_TRUE(r->ReadScreen(asCopy));
        r->Clear({0, 0, 0, 1});
        const int other[6] = {0, 1, 3, 1, 2, 3};  // not the quad pattern: drawn as triangles
        r->DrawGeometry(t.get(), q, other);
        ASSERT_TRUE(r->ReadScreen(asTriangles));
        int differ = 0, inked = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                differ += !(asCopy.At(x, y) == asTriangles.At(x, y));
                const Rgba8 px = asTriangles.At(x, y);
                inked += px.r + px.g + px.b > 0;
            }
        EXPECT_GT(inked, 2000);
        // Edges may land a pixel apart; a wrong turn or flip would differ over whole quadrants.
        EXPECT_LT(differ, inked / 5) << "angle " << c.angle << " flip " << c.flipU << " mirror " << c.mirror << " differ " << differ << " inked " << inked;
    }
}

TEST_F(SdlRendererTest, TextUsesOneAtlasWhateverTheColour) {
    const std::filesystem::path fonts = std::filesystem::path(WS_ASSETS_DIR) / "fonts";
    Fonts text(fonts, std::make_shared<SdlFontLoader>(), nullptr);
    TextStyle style;
    style.pixelSize = 20;
    const Vec2 one = text.Measure("Wok", style);
    const Vec2 two = text.Measure("Wok\nStreet!", style);
    EXPECT_GT(one.x, 20);
    EXPECT_GT(two.x, one.x);
    EXPECT_GT(two.y, one.y * 1.5f);

    renderer->Clear({0, 0, 0, 1});
    DrawList list(*renderer);
    style.color = {1, 0.5f, 0, 1};
    text.Draw(*renderer, list, "Wok", style, {{2, 2}});
    style.color = {0, 1, 0, 1};
    text.Draw(*renderer, list, "kow", style, {{2, 24}});
    list.Flush();
    EXPECT_EQ(text.atlasPages(), 1);
    EXPECT_EQ(list.batchesSent(), 1);

    Image shot;
    ASSERT_TRUE(renderer->ReadScreen(shot));
    int inked = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 64; ++x) inked += shot.At(x, y).r > 100;
    EXPECT_GT(inked, 20);

    TextStyle missing;
    missing.font = "NoSuchFont.ttf";
    EXPECT_EQ(text.Measure("x", missing), (Vec2{0, 0}));
}

// A face goes with its atlas once nobody draws with it: one that only the scene before used (a
// loading screen's) goes after the new scene's first moments, and is made again if wanted.
TEST_F(SdlRendererTest, FacesTheNewSceneDoesNotUseGoAfterItsFirstMoments) {
    Fonts text(std::filesystem::path(WS_ASSETS_DIR) / "fonts", std::make_shared<SdlFontLoader>(), nullptr);
    DrawList list(*renderer);
    TextStyle small, large;
    small.pixelSize = 20;
    large.pixelSize = 40;
    const auto frame = [&](const TextStyle& style) {
        text.FrameDrawn();
        text.Draw(*renderer, list, "Wok", style, {{2, 2}});
        list.Flush();
    };
    frame(small);
    frame(large);
    ASSERT_EQ(text.atlasPages(), 2);
    text.SceneStarted();
    for (int i = 0; i < 10; ++i) frame(small);
    EXPECT_EQ(text.atlasPages(), 2);  // the scene may still want it
    for (int i = 0; i < 110; ++i) frame(small);
    EXPECT_EQ(text.atlasPages(), 1);
    frame(large);
    EXPECT_EQ(text.atlasPages(), 2);
}

TEST(Utf8, DecodesAndReplacesBadBytes) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC"), (std::u32string{U'a', U'\u00e9', U'\u20ac'}));
    EXPECT_EQ(DecodeUtf8("\xFF" "b"), (std::u32string{0xFFFD, U'b'}));
    EXPECT_EQ(DecodeUtf8("\xE2\x82"), (std::u32string{0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// The software renderer's quad drawing gives a pixel the same value whatever clip it is drawn under,
// so a frame drawn in parts matches one drawn whole; here the whole quad against the same quad
// drawn one column at a time (which takes the one-pixel path everywhere), tinted and not, at full
// resolution and at half.
TEST(SoftwareBlit, APixelIsTheSameWhateverTheClip) {
    Image art(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const auto a = static_cast<uint8_t>((x * 7 + y * 13) % 3 == 0 ? 0 : 60 + (x * y) % 196);
            art.Set(x, y, {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 200, a});
        }
    std::vector<uint32_t> texels(art.rgba.size() / 4);
    std::memcpy(texels.data(), art.rgba.data(), art.rgba.size());
    const BlitSource source{texels.data(), 40, 30, 40 * 4};
    for (const Rgba8 tint : {Rgba8{255, 255, 255, 255}, Rgba8{200, 120, 255, 180}}) {
        const Vertex quad[4] = {{{20.3f, 10.7f}, tint, {0, 0}}, {{110.9f, 40.2f}, tint, {1, 0}},
                                {{92.1f, 101.8f}, tint, {1, 1}}, {{1.5f, 72.3f}, tint, {0, 1}}};
        // At full resolution, and at half (a big turning background).
        for (const bool half : {false, true}) {
            std::vector<uint32_t> whole(128 * 112, 0xff203040u), columns = whole;
            HalfLayer layer;
            auto draw = [&](std::vector<uint32_t>& to, PixelRect clip) {
                const BlitTarget target{to.data(), 128, 112, 128 * 4};
                if (half) BlitQuadHalf(target, clip, source, quad, layer);
                else BlitQuad(target, clip, source, quad, BlendMode::Blend);
            };
            draw(whole, {0, 0, 128, 112});
            for (int x = 0; x < 128; ++x) draw(columns, {x, 0, 1, 112});
            int inked = 0;
            for (uint32_t p : whole) inked += p != 0xff203040u;
            EXPECT_GT(inked, 3000) << half;
            EXPECT_EQ(whole, columns) << half;
        }
    }
}

// A veil over a row of varied pixels: each channel is the colour over the pixel by its alpha
// (within a step of rounding), alpha adds up as it does for pictures, the row's four-pixel chunks
// and its odd tail agree, and nothing outside the rectangle is touched.
TEST(SoftwareBlit, ABlendedFillIsTheColourOverEachPixel) {
    constexpr int kW = 29, kH = 3;
    std::vector<uint32_t> pixels(kW * kH);
    for (int i = 0; i < kW * kH; ++i)
        pixels[i] = static_cast<uint32_t>(i * 37 % 256) | static_cast<uint32_t>(i * 91 % 256) << 8 |
                    static_cast<uint32_t>(255 - i * 13 % 256) << 16 | (i % 2 ? 0xffu : 0x40u) << 24;
    const std::vector<uint32_t> before = pixels;
    const uint32_t colour = 0xd8c9e7f6u;  // alpha 216
    BlendFill({pixels.data(), kW, kH, kW * 4}, {2, 1, kW - 3, 1}, colour);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t was = before[y * kW + x], now = pixels[y * kW + x];
            if (y != 1 || x < 2 || x == kW - 1) {
                EXPECT_EQ(now, was) << x << "," << y;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const double a = 216 / 255.0, src = (colour >> (8 * c)) & 0xff, dst = (was >> (8 * c)) & 0xff;
                EXPECT_NEAR(static_cast<double>((now >> (8 * c)) & 0xff), src * a + dst * (1 - a), 1.0) << x << " c" << c;
            }
            EXPECT_NEAR(static_cast<double>(now >> 24), 216 + (was >> 24) * (1 - 216 / 255.0), 1.0) << x;
        }
}

}  // namespace
}  // namespace ws
