// The world pass: what is drawn, in which order, and where its corners land on the screen.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/sdl/render_setup.h"
#include "platform/sdl/sdl_renderer.h"
#include "tests/render/render_fixture.h"

namespace ws {
namespace {

std::vector<std::string> DrawnNames(const RenderSystem& system) {
    std::vector<std::string> out;
    for (const Drawable* d : system.lastDrawn()) out.push_back(d->gameObject().name());
    return out;
}

class RenderSystemTest : public ::testing::Test {
protected:
    void SetUp() override { fx.WriteSprite("dot.svg", test::SquareSvg("#e4572e")); }
    test::RenderFixture fx;
};

TEST_F(RenderSystemTest, SortsByLayerThenOrderThenHierarchy) {
    // Created in an order that disagrees with the sort, so only the keys can explain the result.
    SpriteRenderer& front = fx.Sprite("front", "dot.svg", 1);
    front.layer = SortingLayer::Front;
    SpriteRenderer& high = fx.Sprite("high", "dot.svg", 1);
    high.order = 5;
    SpriteRenderer& parentSprite = fx.Sprite("parent", "dot.svg", 1);
    parentSprite.order = 2;
    fx.Sprite("childA", "dot.svg", 1, &parentSprite.gameObject()).order = 2;
    fx.Sprite("childB", "dot.svg", 1, &parentSprite.gameObject()).order = 2;
    SpriteRenderer& back = fx.Sprite("back", "dot.svg", 1);
    back.layer = SortingLayer::Background;
    back.order = 100;
    fx.Sprite("negative", "dot.svg", 1).order = -1;

    fx.Frame();
    EXPECT_EQ(DrawnNames(*fx.system),
              (std::vector<std::string>{"back", "negative", "parent", "childA", "childB", "high", "front"}));

    // Carried: the drag layer draws above everything in Default, whatever its order.
    parentSprite.SetSortingLayer("Drag_Layer");
    fx.tw.Create("late");  // objects created later never disturb earlier ties
    fx.Frame();
    EXPECT_EQ(DrawnNames(*fx.system),
              (std::vector<std::string>{"back", "negative", "childA", "childB", "high", "parent", "front"}));

    // Sibling order decides ties, not creation order.
    fx.tw->Find("childB")->transform().SetSiblingIndex(0);
    fx.Frame();
    EXPECT_EQ(DrawnNames(*fx.system),
              (std::vector<std::string>{"back", "negative", "childB", "childA", "high", "parent", "front"}));
}

TEST_F(RenderSystemTest, PressRoutingSeesTheSameKey) {
    SpriteRenderer& s = fx.Sprite("s", "dot.svg", 1);
    const SortKeySource* key = s.gameObject().GetComponent<SortKeySource>();
    ASSERT_EQ(key, &s);
    EXPECT_EQ(key->sortKey(), (SortKey{0, 0}));  // Default ranks 0
    s.SetSortingLayer("Drag_Layer");
    s.order = 3;
    EXPECT_EQ(key->sortKey(), (SortKey{1, 3}));
    s.SetSortingLayer("Background");
    EXPECT_EQ(key->sortKey(), (SortKey{-1, 3}));
}

TEST_F(RenderSystemTest, UnknownLayerIsAnErrorAndKeepsTheLayer) {
    SpriteRenderer& s = fx.Sprite("s", "dot.svg", 1);
    s.SetSortingLayer("Front");
    s.SetSortingLayer("Frnot");
    EXPECT_EQ(s.sortingLayerName(), "Front");
    EXPECT_TRUE(fx.tw.log().Contains("unknown sorting layer \"Frnot\"", LogLevel::Error));
    EXPECT_EQ(SortingLayers::Names(),
              (std::vector<std::string>{"Background", "Default", "Drag_Layer", "Front", "UI"}));
}

TEST_F(RenderSystemTest, SkipsInactiveDisabledTransparentAndEmpty) {
    fx.Sprite("shown", "dot.svg", 1);
    SpriteRenderer& hiddenParent = fx.Sprite("hiddenParent", "dot.svg", 1);
    fx.Sprite("underHidden", "dot.svg", 1, &hiddenParent.gameObject());
    hiddenParent.gameObject().SetActive(false);
    fx.Sprite("disabled", "dot.svg", 1).SetEnabled(false);
    fx.Sprite("clear", "dot.svg", 1).color.a = 0;
    fx.Sprite("noImage", "", 1);
    fx.Sprite("flat", "dot.svg", 1).SetSize({1, 0});

    fx.Frame();
    EXPECT_EQ(DrawnNames(*fx.system), (std::vector<std::string>{"shown"}));
    EXPECT_EQ(fx.system->stats().collected, 4);  // active and enabled ones
}

TEST_F(RenderSystemTest, CullsWhatLiesOutsideTheView) {
    // The default view: orthographic size 5 at the origin, 16:9, so x spans +-8.89.
    fx.WriteSprite("far.svg", test::SquareSvg("#6ab04c"));
    fx.Sprite("inside", "dot.svg", 1);
    fx.Sprite("right", "far.svg", 1).transform().SetPosition({12, 0, 0});
    fx.Sprite("edge", "dot.svg", 1).transform().SetPosition({9.3f, 0, 0});  // half a unit across
    fx.Sprite("below", "far.svg", 1).transform().SetPosition({0, -8, 0});
    SpriteRenderer& spun = fx.Sprite("spunIn", "dot.svg", 4);
    spun.transform().SetPosition({0, 7.2f, 0});  // only its rotated corner reaches the view
    spun.transform().SetLocalEulerAngles({0, 0, 45});

    fx.Frame();
    EXPECT_EQ(DrawnNames(*fx.system), (std::vector<std::string>{"inside", "edge", "spunIn"}));
    EXPECT_EQ(fx.system->stats().culled, 2);
    EXPECT_EQ(fx.images->stats().rasterised, 2);  // two sizes of dot.svg; culled far.svg never
}

TEST_F(RenderSystemTest, FollowsTheMainCamera) {
    GameObject& camObject = fx.tw.Create("Main Camera");
    camObject.transform().SetPosition({3, 1, -10});
    auto& cam = camObject.AddComponent<Camera>();
    cam.orthographicSize = 2.5f;
    cam.background = {1, 0, 0, 1};
    fx.Sprite("centre", "dot.svg", 1).transform().SetPosition({3, 1, 0});
    fx.Sprite("leftOut", "dot.svg", 1).transform().SetPosition({-2, 1, 0});  // view spans x -1.45..7.45

    fx.Frame();
    EXPECT_EQ(fx.renderer->lastClear(), cam.background);
    EXPECT_EQ(DrawnNames(*fx.system), (std::vector<std::string>{"centre"}));
    const auto tris = fx.renderer->Triangles();
    ASSERT_EQ(tris.size(), 6u);
    // Twice the zoom of the default view: the unit square is about 144 px, centred.
    EXPECT_NEAR((tris[0].position.x + tris[1].position.x) / 2, 640, 0.01f);
    EXPECT_NEAR(tris[1].position.x - tris[0].position.x, 143.8f, 0.2f);
}

TEST_F(RenderSystemTest, BatchesSpritesThatShareATexture) {
    for (int i = 0; i < 10; ++i) fx.Sprite("s" + std::to_string(i), "dot.svg", 1);
    fx.WriteSprite("other.svg", test::SquareSvg("#6ab04c"));
    fx.Sprite("between", "other.svg", 1).order = 1;
    fx.Sprite("last", "dot.svg", 1).order = 2;
    fx.Frame();
    EXPECT_EQ(fx.renderer->batches().size(), 3u);
    EXPECT_EQ(fx.renderer->batches()[0].indices.size(), 60u);
}

// Independent 2D maths for the expected corners: position, rotation about z, scale.
struct M2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx, y' = b x + d y + ty
    static M2 Trs(float px, float py, float deg, float sx, float sy) {
        const float r = deg * kDegToRad;
        return {std::cos(r) * sx, std::sin(r) * sx, -std::sin(r) * sy, std::cos(r) * sy, px, py};
    }
    M2 operator*(const M2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

TEST_F(RenderSystemTest, RotatedParentWithNonUniformScaleShearsTheChild) {
    GameObject& pan = fx.tw.Create("pan");
    pan.transform().SetLocalPosition({1, -0.5f, 0});
    pan.transform().SetLocalEulerAngles({0, 0, 30});
    pan.transform().SetLocalScale({2, 1, 1});
    SpriteRenderer& s = fx.Sprite("noodle", "dot.svg", 1.5f, &pan);
    s.height = 1;
    s.pivot = {0.25f, 0};
    s.transform().SetLocalPosition({0.5f, 1, 0});
    s.transform().SetLocalEulerAngles({0, 0, 45});
    s.transform().SetLocalScale({1, 0.5f, 1});

    fx.Frame();
    const std::vector<Vertex> tris = fx.renderer->Triangles();
    ASSERT_EQ(tris.size(), 6u);

    const M2 world = M2::Trs(1, -0.5f, 30, 2, 1) * M2::Trs(0.5f, 1, 45, 1, 0.5f);
    const float x0 = -0.25f * 1.5f, x1 = x0 + 1.5f, y0 = 0, y1 = 1;
    const View view = View::Of(fx.tw.world(), {1280, 720});
    EXPECT_NEAR(view.PixelsPerUnit(), 72, 0.1f);  // 10 units (and a hair) on 720 px
    auto pixel = [&](Vec2 w) { return view.WorldToPixel(w); };
    // Each local corner, with the texture coordinate it must carry (v = 0 is the image's top).
    const struct { Vec2 local, uv; } corners[4] = {
        {{x0, y1}, {0, 0}}, {{x1, y1}, {1, 0}}, {{x1, y0}, {1, 1}}, {{x0, y0}, {0, 1}}};
    for (const auto& corner : corners) {
        const Vec2 want = pixel(world.Apply(corner.local));
        bool found = false;
        for (const Vertex& v : tris) {
            if (std::abs(v.position.x - want.x) < 1e-3f && std::abs(v.position.y - want.y) < 1e-3f) {
                found = true;
                EXPECT_EQ(v.uv, corner.uv);
            }
        }
        EXPECT_TRUE(found) << "no vertex at " << want.x << ", " << want.y;
    }
    // Not a rectangle any more: the two edges from a corner are no longer perpendicular.
    const Vec2 e1 = world.Apply({x1, y0}) - world.Apply({x0, y0});
    const Vec2 e2 = world.Apply({x0, y1}) - world.Apply({x0, y0});
    EXPECT_GT(std::abs(Vec2::Dot(e1, e2)), 0.1f);

    // The bounds follow the same corners.
    const Rect b = s.bounds();
    float minX = 1e9f, maxY = -1e9f;
    for (const auto& corner : corners) {
        minX = std::min(minX, world.Apply(corner.local).x);
        maxY = std::max(maxY, world.Apply(corner.local).y);
    }
    EXPECT_NEAR(b.x, minX, 1e-4f);
    EXPECT_NEAR(b.y + b.height, maxY, 1e-4f);
}

TEST_F(RenderSystemTest, ScreenPassesDrawAfterTheWorldInTheirOrder) {
    struct Pass : ScreenPass {
        Pass(int o, std::vector<int>& log) : order(o), seen(log) {}
        int screenOrder() const override { return order; }
        void DrawScreen(World&, DrawContext& ctx) override {
            seen.push_back(order);
            const Vertex q[4] = {{{0, 0}, {}, {}}, {{10, 0}, {}, {}}, {{10, 10}, {}, {}}, {{0, 10}, {}, {}}};
            ctx.list.AddQuad(nullptr, q);
        }
        int order;
        std::vector<int>& seen;
    };
    std::vector<int> seen;
    Pass top(2, seen), under(1, seen);
    fx.system->AddScreenPass(&top);
    fx.system->AddScreenPass(&under);
    fx.Sprite("s", "dot.svg", 1);
    fx.Frame();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    ASSERT_EQ(fx.renderer->batches().size(), 3u);
    EXPECT_NE(fx.renderer->batches()[0].texture, nullptr);  // the sprite first
    EXPECT_EQ(fx.renderer->batches()[2].texture, nullptr);

    fx.system->RemoveScreenPass(&top);
    fx.system->RemoveScreenPass(&under);
    fx.Frame();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(RenderSystemTest, DisabledFramesDrawNothingUntilAskedTo) {
    fx.Sprite("s", "dot.svg", 1);
    fx.system->SetFramesEnabled(false);
    fx.Frame();
    EXPECT_TRUE(fx.renderer->batches().empty());
    fx.system->RenderNow(fx.tw.world());
    EXPECT_EQ(fx.renderer->batches().size(), 1u);
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// A backend that keeps its picture: frames draw only what changed.
class PartialFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx.WriteSprite("dot.svg", test::SquareSvg("#e4572e"));
        fx.renderer->SetKeepsFrame(true);
    }
    // Batches of the frame, leaving out the background fills of the changed rectangles.
    std::vector<const RecordingRenderer::Batch*> Drawn() const {
        std::vector<const RecordingRenderer::Batch*> out;
        for (const auto& b : fx.renderer->batches())
            if (b.texture) out.push_back(&b);
        return out;
    }
    test::RenderFixture fx;
};

bool Covers(const PixelRect& outer, const Rect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

TEST_F(PartialFrameTest, AFrameLikeTheOneBeforeDrawsNothing) {
    fx.Sprite("a", "dot.svg", 1);
    fx.Sprite("b", "dot.svg", 1).transform().SetPosition({4, 0, 0});
    fx.Frame();
    EXPECT_TRUE(fx.renderer->lastChange().all);  // the first frame is drawn whole
    EXPECT_EQ(Drawn().size(), 1u);
    fx.Frame();
    EXPECT_FALSE(fx.renderer->lastChange().all);
    EXPECT_TRUE(fx.renderer->lastChange().rects.empty());
    EXPECT_TRUE(fx.renderer->batches().empty());
}

TEST_F(PartialFrameTest, AChangeRedrawsWhereTheShapeWasAndIsAndNothingElse) {
    SpriteRenderer& a = fx.Sprite("a", "dot.svg", 1);  // 72 px across, in the middle
    SpriteRenderer& far = fx.Sprite("far", "dot.svg", 1);
    far.transform().SetPosition({6, 3, 0});
    fx.Frame();
    a.transform().SetPosition({0.5f, 0, 0});  // 36 px to the right
    fx.Frame();
    const auto& change = fx.renderer->lastChange();
    ASSERT_FALSE(change.all);
    ASSERT_EQ(change.rects.size(), 1u);
    const PixelRect r = change.rects[0];
    EXPECT_TRUE(Covers(r, {604, 324, 108, 72})) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_LT(r.width * r.height, 130 * 90);
    // The rectangle is filled with the background, then what reaches it is drawn clipped to it.
    ASSERT_FALSE(fx.renderer->batches().empty());
    EXPECT_EQ(fx.renderer->batches()[0].texture, nullptr);
    EXPECT_EQ(fx.renderer->batches()[0].blend, BlendMode::None);
    for (const auto& b : fx.renderer->batches()) {
        EXPECT_TRUE(b.clipped);
        EXPECT_EQ(b.clip, r);
    }
    // Both sprites share a texture and go out as one batch, sent only because it reaches r.
    EXPECT_EQ(Drawn().size(), 1u);

    // A new colour, a new order and a new texture state are changes too.
    a.color = {1, 1, 1, 0.5f};
    fx.Frame();
    EXPECT_FALSE(fx.renderer->lastChange().rects.empty());
    fx.Frame();
    EXPECT_TRUE(fx.renderer->batches().empty());
}

TEST_F(PartialFrameTest, NewPixelsInATextureAreAChange) {
    struct Pass : ScreenPass {
        TexturePtr texture;
        void DrawScreen(World&, DrawContext& ctx) override {
            if (!texture) texture = ctx.renderer.CreateTexture({4, 4}, nullptr);
            const Vertex q[4] = {{{10, 10}, {}, {0, 0}}, {{50, 10}, {}, {1, 0}}, {{50, 50}, {}, {1, 1}}, {{10, 50}, {}, {0, 1}}};
            ctx.list.AddQuad(texture.get(), q);
        }
    } pass;
    fx.system->AddScreenPass(&pass);
    fx.Frame();
    fx.Frame();
    EXPECT_TRUE(fx.renderer->batches().empty());
    const Image red(4, 4, {255, 0, 0, 255});
    fx.renderer->UpdateTexture(*pass.texture, red);  // as a paint canvas uploads
    fx.Frame();
    ASSERT_EQ(fx.renderer->lastChange().rects.size(), 1u);
    EXPECT_TRUE(Covers(fx.renderer->lastChange().rects[0], {10, 10, 40, 40}));
    fx.system->RemoveScreenPass(&pass);
}

TEST_F(PartialFrameTest, ANewOutputSizeOrABackendThatKeepsNothingDrawsItAll) {
    fx.Sprite("a", "dot.svg", 1);
    fx.Frame();
    fx.renderer->SetOutputSize({1920, 1080});
    fx.Frame();
    EXPECT_TRUE(fx.renderer->lastChange().all);
    fx.renderer->SetKeepsFrame(false);
    fx.Frame();
    EXPECT_TRUE(fx.renderer->lastChange().all);
    EXPECT_EQ(Drawn().size(), 1u);
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// On the software renderer, a frame drawn only where it changed must be the picture the whole
// frame would be, pixel for pixel: whatever moves (by whole pixels or a fraction of one), turns,
// grows, fades or goes.
TEST(PartialFramePixels, AreThoseOfTheWholeFrame) {
    test::TempDir assets;
    std::filesystem::create_directories(assets.path() / "sprites");
    const std::string art =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"60\">"
        "<rect width=\"100\" height=\"60\" rx=\"12\" fill=\"#f2c94c\"/>"
        "<circle cx=\"30\" cy=\"30\" r=\"20\" fill=\"#c0392b\" fill-opacity=\"0.7\"/>"
        "<path d=\"M55 10 L95 30 L55 50 Z\" fill=\"#6ab04c\"/></svg>";
    std::ofstream(assets.path() / "sprites" / "art.svg") << art;
    test::TestWorld tw;
    auto renderer = MakeOffscreenRenderer({320, 180}, nullptr);
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->KeepFrames());
    DisplayOptions options;
    options.assetsDir = assets.path();
    options.rasterThreads = 0;  // both frames of a step see the same pictures
    RenderSystem& system = InstallRenderLayer(tw.world(), SdlRenderParts(renderer), options);

    auto sprite = [&](const char* name, float width, Vec3 at) -> SpriteRenderer& {
        GameObject& o = tw.Create(name);
        o.transform().SetPosition(at);
        auto& s = o.AddComponent<SpriteRenderer>();
        s.image = "art.svg";
        s.width = width;
        return s;
    };
    sprite("backdrop", 24, {0, 0, 0}).layer = SortingLayer::Background;  // larger than the view
    sprite("still", 3, {-5, 2, 0});
    SpriteRenderer& mover = sprite("mover", 2.5f, {-3, -2, 0});
    SpriteRenderer& turner = sprite("turner", 3, {3, 1, 0});
    SpriteRenderer& grower = sprite("grower", 2, {5, -3, 0});
    SpriteRenderer& fader = sprite("fader", 2, {0, 3, 0});
    SpriteRenderer& drifter = sprite("drifter", 2, {-1, -3.5f, 0});  // a fraction of a pixel a frame
    GameObject* gone = &sprite("gone", 2, {-6, -3, 0}).gameObject();

    auto differing = [&] {
        Image partial, whole;
        EXPECT_TRUE(renderer->ReadScreen(partial));
        system.RenderNow(tw.world());
        EXPECT_TRUE(renderer->ReadScreen(whole));
        int n = 0;
        for (int y = 0; y < whole.height; ++y)
            for (int x = 0; x < whole.width; ++x) n += !(partial.At(x, y) == whole.At(x, y));
        return n;
    };
    tw.Frames(1);
    for (int step = 1; step <= 24; ++step) {
        mover.transform().SetPosition({-3 + 0.37f * step, -2 + 0.11f * step, 0});
        turner.transform().SetLocalEulerAngles({0, 0, 7.5f * step});
        grower.transform().SetLocalScale({1 + 0.09f * step, 1 + 0.09f * step, 1});
        fader.color.a = 1 - 0.07f * step;
        drifter.transform().SetPosition({-1 + 0.013f * step, -3.5f + 0.007f * step, 0});
        if (step == 6 && gone) {
            tw->Destroy(*gone);
            gone = nullptr;
        }
        tw.Frames(1);
        EXPECT_EQ(differing(), 0) << "step " << step;
    }
}

// The software renderer draws a quad that turns over a quarter of its output or more at half
// resolution, so only such a quad's picture may be made at half its drawn size.
TEST(SoftwareDetail, OnlyABigTurningQuadIsDrawnAtHalfResolution) {
    auto renderer = MakeOffscreenRenderer({320, 180}, nullptr);
    ASSERT_NE(renderer, nullptr);
    auto square = [](Vec2 centre, float half, float degrees) {
        const float c = std::cos(degrees * kDegToRad) * half, s = std::sin(degrees * kDegToRad) * half;
        return std::array<Vec2, 4>{centre + Vec2{-c + s, -s - c}, centre + Vec2{c + s, s - c},
                                   centre + Vec2{c - s, s + c}, centre + Vec2{-c - s, -s + c}};
    };
    const struct {
        const char* what;
        std::array<Vec2, 4> corners;
        bool turning;
        float detail;
    } cases[] = {
        {"a big upright backdrop", square({160, 90}, 200, 0), false, 1.0f},
        {"the same in a turning clip", square({160, 90}, 200, 0), true, 0.5f},
        {"a big turned one", square({160, 90}, 200, 10), false, 0.5f},
        {"a small turned one", square({60, 60}, 30, 10), true, 1.0f},
        {"a big one turned off the output", square({900, 90}, 200, 10), false, 1.0f},
    };
    for (const auto& c : cases) {
        const Vec2 corners[4] = {c.corners[0], c.corners[1], c.corners[2], c.corners[3]};
        EXPECT_EQ(renderer->DetailFor(corners, c.turning), c.detail) << c.what;
    }
}

// A portrait screen shows the scene in the 4:3 letterbox: the bars are cleared black and the
// world is drawn clipped to the view; the interface above it may use the whole screen.
TEST(RenderLetterbox, APortraitScreenDrawsTheSceneOnlyInsideItsBars) {
    test::RenderFixture fx({720, 1280});
    Camera::SetScreen(fx.tw.world(), {720, 1280});
    fx.WriteSprite("dot.svg", test::SquareSvg("#e4572e"));
    GameObject& cam = fx.tw.Create("Main Camera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>().background = Color{0.9f, 0.8f, 0.7f, 1};
    fx.Sprite("stove parked below the view", "dot.svg", 2).transform().SetPosition({0, -12, 0});
    fx.Sprite("pan", "dot.svg", 2);
    fx.Frame();
    EXPECT_EQ(fx.renderer->lastClear(), (Color{0, 0, 0, 1}));
    const auto& batches = fx.renderer->batches();
    ASSERT_FALSE(batches.empty());
    for (const auto& b : batches) EXPECT_TRUE(b.clipped) << "the world pass is clipped to the view";
    const Rect port = View::Of(fx.tw.world(), {720, 1280}).viewport;
    EXPECT_EQ(port, (Rect{0, 370, 720, 540}));
}

}  // namespace
}  // namespace ws
