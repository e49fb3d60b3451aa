// Text in the world: placed, sized and turned with its object like a sprite.

#include <gtest/gtest.h>

#include "platform/engine/tween.h"
#include "platform/render/render_types.h"
#include "platform/render/text_label.h"
#include "platform/sdl/sdl_fonts.h"
#include "tests/render/render_fixture.h"

namespace ws {
namespace {

class TextLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx.tw->Provide<Fonts>(std::make_shared<Fonts>(std::filesystem::path(WS_ASSETS_DIR) / "fonts",
                                                      std::make_shared<SdlFontLoader>(), &fx.tw->log()));
    }
    TextLabel& Label(const std::string& text, float size) {
        auto& l = fx.tw.Create("label").AddComponent<TextLabel>();
        l.text = text;
        l.size = size;
        return l;
    }
    test::RenderFixture fx;
};

TEST_F(TextLabelTest, DrawsInsideItsBoundsAtTheScreenSize) {
    TextLabel& l = Label("Wok 42", 1);
    l.transform().SetPosition({2, 1, 0});
    l.color = {0, 1, 0, 1};
    fx.Frame();
    const auto tris = fx.renderer->Triangles();
    ASSERT_EQ(tris.size(), 6u * 5);  // five glyphs with ink, the space has none
    Rect b;
    ASSERT_TRUE(l.WorldBounds(b));
    const View view = View::Of(fx.tw.world(), {1280, 720});
    const Vec2 lo = view.WorldToPixel({b.x, b.y + b.height}), hi = view.WorldToPixel({b.x + b.width, b.y});
    for (const Vertex& v : tris) {
        EXPECT_GE(v.position.x, lo.x - 2);
        EXPECT_LE(v.position.x, hi.x + 2);
        EXPECT_GE(v.position.y, lo.y - 2);
        EXPECT_LE(v.position.y, hi.y + 2);
        EXPECT_EQ(v.color, (Rgba8{0, 255, 0, 255}));
    }
    // Centred on its object by default.
    EXPECT_NEAR(b.x + b.width / 2, 2, 0.05f);
    EXPECT_NEAR(b.y + b.height / 2, 1, 0.05f);
}

TEST_F(TextLabelTest, TurnsWithItsParent) {
    GameObject& sign = fx.tw.Create("sign");
    sign.transform().SetLocalEulerAngles({0, 0, 90});
    TextLabel& l = Label("I", 1);
    l.transform().SetParent(&sign.transform(), false);
    fx.Frame();
    const auto tris = fx.renderer->Triangles();
    ASSERT_EQ(tris.size(), 6u);
    // The glyph's top edge (its first two corners) now runs up the screen.
    const Vec2 top = tris[1].position - tris[0].position;
    EXPECT_NEAR(top.x, 0, 0.01f);
    EXPECT_LT(top.y, 0);
}

// A label popping in (scaled up from a tenth over half a second) is drawn with the face it ends
// at, scaled down, and gets its exact size once it holds still: two faces at most, not one for
// every size it passes through.
TEST_F(TextLabelTest, ALabelThatGrowsInUsesTheFaceItEndsAt) {
    GameObject& pop = fx.tw.Create("pop");
    pop.transform().SetLocalScale({0.1f, 0.1f, 1});
    TextLabel& l = Label("Warm Bowl Games", 0.62f);
    l.transform().SetParent(&pop.transform(), false);
    fx.tw->tweens().Scale(pop, {1, 1, 1}, 0.5f);
    for (int i = 0; i < 45; ++i) fx.Frame();
    EXPECT_LE(fx.tw->Service<Fonts>()->atlasPages(), 4);  // two faces, a small page and a larger one each
}

// A label that pulses for ever rests at each turn of the pulse for a few frames; it still draws
// with the face of its largest size, not a face for each size it rests at.
TEST_F(TextLabelTest, APulsingLabelUsesTheFaceOfItsLargestSize) {
    GameObject& pulse = fx.tw.Create("pulse");
    TextLabel& l = Label("Play", 0.62f);
    l.transform().SetParent(&pulse.transform(), false);
    fx.tw->tweens().Scale(pulse, {1.1f, 1.1f, 1}, 0.6f).Loops(-1, LoopType::Yoyo);
    for (int i = 0; i < 240; ++i) fx.Frame();
    EXPECT_LE(fx.tw->Service<Fonts>()->atlasPages(), 2);  // one face or two, a page each
}

// A few million glyphs would stall the frame for minutes: authored text that long is a load error,
// and text set that long from code is drawn cut short.
TEST_F(TextLabelTest, TextBeyondTheBoundIsRefusedAtLoadAndCutWhenDrawn) {
    RegisterRenderTypes();
    const std::string huge(2'000'000, 'w');
    const std::string error = fx.tw.LoadSceneJson(
        "Huge", R"({ "name": "Huge", "objects": [ { "name": "L", "label": { "text": ")" + huge + R"(" } } ] })");
    EXPECT_NE(error.find("Huge.json at /objects/0/label/text: text of 2000000 bytes; a label holds at most 10000"),
              std::string::npos)
        << error.substr(0, 200);

    Label(huge, 0.01f);
    fx.Frame();
    EXPECT_EQ(fx.renderer->Triangles().size(), 6u * TextLabel::kMaxTextBytes);
}

TEST_F(TextLabelTest, SceneFilesNameIt) {
    RegisterRenderTypes();
    const TypeInfoBase* info = TypeRegistry::Global().ForObjectKey("label");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "TextLabel");
    for (const char* field : {"text", "font", "size", "color", "align", "pivot", "layer", "order"})
        EXPECT_NE(info->FindField(field), nullptr) << field;
}

}  // namespace
}  // namespace ws
