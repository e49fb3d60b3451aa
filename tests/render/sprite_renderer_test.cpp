// Sprites: the size rule, pivot, tint, flips, swapping pictures, the scene-file description and
// the colour fade.

#include <gtest/gtest.h>

#include "platform/engine/engine_types.h"
#include "platform/engine/scene_files.h"
#include "platform/engine/tween.h"
#include "platform/render/render_types.h"
#include "platform/render/sprite_tweens.h"
#include "tests/render/render_fixture.h"

namespace ws {
namespace {

// Checks sprites at three levels: the size and bounds computed from their fields, the vertices and
// batches the renderer receives after a frame, and the way scene files and tweens set them. Each
// test gets a fresh fixture whose assets folder holds two small pictures, one twice as wide as
// tall and one three times as tall as wide, so a mixed-up aspect shows in the numbers. Field
// changes are read back from the sprite at once, while anything read from the renderer needs a
// frame first.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 200 x 100 user units: aspect 2.
        fx.WriteSprite("wide.svg",
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">"
                       "<rect width=\"200\" height=\"100\" fill=\"#f2c94c\"/></svg>");
        fx.WriteSprite("tall.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"150\">"
                                   "<rect width=\"50\" height=\"150\" fill=\"#c0392b\"/></svg>");
    }
    test::RenderFixture fx;
};

TEST_F(SpriteTest, SizeRule) {
    const struct {
        float width, height;
        Vec2 expected;
    } cases[] = {
        {3, -1, {3, 1.5f}},       // width only: height from the aspect
        {-1, 2, {4, 2}},          // height only
        {1, 1, {1, 1}},           // both: exactly that
        {-1, -1, {2, 1}},         // neither: 100 px a unit
        {0.5f, 0, {0.5f, 0}},     // a zero height is a size, not "unset"
    };
    // An unset side is -1. With an aspect of 2, width 3 gives height 3 / 2 = 1.5, and height 2
    // gives width 2 * 2 = 4. With neither set, 200 x 100 becomes 2 x 1.
    for (const auto& c : cases) {
        SpriteRenderer& s = fx.Sprite("s", "wide.svg", c.width);
        s.height = c.height;
        EXPECT_EQ(s.size(), c.expected) << c.width << " x " << c.height;
    }
    SpriteRenderer& missing = fx.Sprite("missing", "nope.svg", 2);
    EXPECT_EQ(missing.size(), (Vec2{2, 2}));  // aspect 1 when the picture is unknown
    EXPECT_TRUE(fx.tw.log().Contains("sprite image not found", LogLevel::Error));
}

TEST_F(SpriteTest, AdjustableDrawnSizeAndBounds) {
    SpriteRenderer& strand = fx.Sprite("strand", "tall.svg", 0.4f);
    strand.transform().SetPosition({1, 2, 0});
    strand.pivot = {0.5f, 1};  // hangs from its top edge
    // The width is written back as it was, so only the height changes. Zero height leaves nothing
    // to bound, hence the false below.
    strand.SetSize({strand.size().x, 0});
    Rect none;
    EXPECT_FALSE(strand.WorldBounds(none));
    // Each step reads the size back, so the zero must count as a set height: 0 + 3 * 0.5 = 1.5.
    // Were it taken as unset, growth would start from the picture's own 1.2 and end at 2.7.
    for (int i = 0; i < 3; ++i) strand.SetSize({strand.size().x, strand.size().y + 0.5f});
    const Rect b = strand.bounds();
    EXPECT_NEAR(b.width, 0.4f, 1e-5f);
    EXPECT_NEAR(b.height, 1.5f, 1e-5f);
    EXPECT_NEAR(b.y + b.height, 2, 1e-5f);  // grows downwards from the pivot
    // The pivot is halfway across, so the left edge is 1 - 0.5 * 0.4 = 0.8.
    EXPECT_NEAR(b.x, 0.8f, 1e-5f);
}

TEST_F(SpriteTest, TintAndFlipReachTheVertices) {
    SpriteRenderer& s = fx.Sprite("s", "wide.svg", 2);
    s.color = {1, 0.5f, 0, 0.25f};
    s.flipX = true;
    fx.Frame();
    auto tris = fx.renderer->Triangles();
    // One sprite is one quad, drawn as two triangles of three vertices.
    ASSERT_EQ(tris.size(), 6u);
    // Channels are scaled to 255 and rounded: 0.5 gives 127.5, so 128, and 0.25 gives 63.75, so
    // 64.
    EXPECT_EQ(tris[0].color, (Rgba8{255, 128, 0, 64}));
    // The top-left corner (the first) shows the picture's top-right.
    EXPECT_EQ(tris[0].uv, (Vec2{1, 0}));

    s.flipX = false;
    s.flipY = true;
    fx.Frame();
    tris = fx.renderer->Triangles();
    // v runs down the picture, so the top-left corner now shows the bottom-left, v 1.
    EXPECT_EQ(tris[0].uv, (Vec2{0, 1}));
}

TEST_F(SpriteTest, SwappingThePictureAtRunTime) {
    SpriteRenderer& s = fx.Sprite("switch", "wide.svg", 2);
    fx.Frame();
    const Texture* before = fx.renderer->batches().at(0).texture;
    s.SetImage("tall.svg");
    // The width stays 2 and the new aspect is 50 / 150, so the height goes from 1 to 6.
    EXPECT_NEAR(s.size().y, 6, 1e-5f);  // the size rule follows the new aspect
    fx.Frame();
    const Texture* after = fx.renderer->batches().at(0).texture;
    EXPECT_NE(before, after);
    // A different pointer alone would not show which picture is drawn; being taller than wide
    // does.
    EXPECT_LT(after->width(), after->height());
}

TEST_F(SpriteTest, SceneFilesDescribeItUnderTheSpriteKey) {
    RegisterRenderTypes();
    const TypeInfoBase* info = TypeRegistry::Global().ForObjectKey("sprite");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "SpriteRenderer");
    for (const char* field : {"image", "width", "height", "pivot", "color", "flipX", "flipY", "layer", "order"})
        EXPECT_NE(info->FindField(field), nullptr) << field;
    const FieldInfo* layer = info->FindField("layer");
    ASSERT_EQ(layer->type.kind, FieldKind::Enum);
    bool hasDrag = false;
    // The name and its number are both pinned, and |= keeps a match once found, whatever entries
    // follow.
    for (const auto& [name, value] : layer->type.enumValues) hasDrag |= name == "Drag_Layer" && value == 2;
    EXPECT_TRUE(hasDrag);
}

TEST_F(SpriteTest, SceneFilesLoadSpritesAndRefuseMissingPictures) {
    RegisterEngineTypes();
    RegisterRenderTypes();
    const auto scenes = fx.assets.path() / "scenes";
    std::filesystem::create_directories(scenes);
    std::ofstream(scenes / "build.json") << R"(["Kitchen", "Broken"])";
    std::ofstream(scenes / "Kitchen.json") << R"({ "name": "Kitchen",
        "camera": { "orthographicSize": 5, "position": [0, 0, -10], "background": "#f6e7c9" },
        "objects": [ { "name": "Pan", "position": [1, 2],
            "sprite": { "image": "wide.svg", "width": 3.2, "layer": "Drag_Layer", "order": 2,
                        "color": [1, 1, 1, 0.5], "flipX": true } } ] })";
    std::ofstream(scenes / "Broken.json") << R"({ "objects": [ { "name": "Ghost",
        "sprite": { "image": "nowhere/ghost.svg", "width": 1 } } ] })";
    fx.tw->scenes().SetLoader(std::make_unique<SceneFiles>(fx.assets.path()));

    ASSERT_EQ(fx.tw->scenes().LoadNow("Kitchen"), "");
    GameObject* pan = fx.tw->Find("Pan");
    ASSERT_NE(pan, nullptr);
    auto* s = pan->GetComponent<SpriteRenderer>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sortingLayerName(), "Drag_Layer");
    EXPECT_EQ(s->order, 2);
    // Only the width is in the file; the height is 3.2 / 2 = 1.6.
    EXPECT_EQ(s->size(), (Vec2{3.2f, 1.6f}));
    EXPECT_TRUE(s->flipX);
    EXPECT_FLOAT_EQ(s->color.a, 0.5f);
    fx.Frame();
    // The background #f6e7c9 read as bytes is 246, 231, 201.
    EXPECT_EQ(ToRgba8(fx.renderer->lastClear()), (Rgba8{246, 231, 201, 255}));  // the scene's camera
    ASSERT_EQ(fx.system->lastDrawn().size(), 1u);

    // LoadNow returns an empty string on success and the error text otherwise; the text must give
    // both the place in the file and the reason.
    const std::string error = fx.tw->scenes().LoadNow("Broken");
    EXPECT_NE(error.find("sprite/image"), std::string::npos) << error;
    EXPECT_NE(error.find("sprite image not found"), std::string::npos) << error;
    EXPECT_NE(fx.tw->Find("Pan"), nullptr);  // the running scene stays
}

TEST_F(SpriteTest, FadeColorEndsAtTheTargetAndSurvivesTheSpriteGoing) {
    SpriteRenderer& s = fx.Sprite("layer", "wide.svg", 1);
    s.color = Color::Clear();
    bool done = false;
    FadeColor(s, {1, 1, 1, 1}, 0.5f).OnComplete([&] { done = true; });
    fx.tw.Step(0.25);
    // Halfway through the fade. The range is wide so that the test does not depend on the easing
    // curve.
    EXPECT_GT(s.color.a, 0.1f);
    EXPECT_LT(s.color.a, 0.9f);
    // 0.25 + 0.3 passes the 0.5 s duration, so the fade must have finished on exactly the target,
    // with no overshoot.
    fx.tw.Step(0.3);
    EXPECT_TRUE(done);
    EXPECT_EQ(s.color, Color::White());

    SpriteRenderer& gone = fx.Sprite("gone", "wide.svg", 1);
    FadeAlpha(gone, 0, 1);
    fx.tw->Destroy(gone);
    // Stepping past the 1 s duration takes the tween through its end as well. Nothing is expected
    // here by value: the test passes by getting through the step.
    fx.tw.Step(1.1);  // the tween outlives the component: it must not touch it
}

}  // namespace
}  // namespace ws
