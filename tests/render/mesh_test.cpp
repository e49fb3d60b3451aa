// What the paint canvas stands on: ray casts to texture coordinates on a turned and scaled mesh
// quad, its material, raw texture uploads and read-back, screen capture, and the line renderer.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_collider.h"
#include "platform/render/mesh_quad.h"
#include "platform/render/raw_texture.h"
#include "platform/render/render_types.h"
#include "platform/sdl/sdl_renderer.h"
#include "tests/render/render_fixture.h"

namespace ws {
namespace {

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override { Camera::SetScreen(fx.tw.world(), {1280, 720}); }

    MeshQuad& Quad(const char* name, Vec3 position, Vec3 euler, Vec3 scale) {
        GameObject& o = fx.tw.Create(name);
        o.transform().SetLocalPosition(position);
        o.transform().SetLocalEulerAngles(euler);
        o.transform().SetLocalScale(scale);
        auto& q = o.AddComponent<MeshQuad>();
        q.width = 4;
        q.height = 2;
        o.AddComponent<MeshCollider>();
        return q;
    }
    CameraView View() const {
        CameraView v;
        v.screen = {1280, 720};
        return v;
    }

    test::RenderFixture fx;
};

TEST_F(MeshTest, ARayThroughAScreenPointFindsTheTextureCoordinateOnATurnedScaledQuad) {
    MeshQuad& quad = Quad("Canvas", {1, -1, 2}, {0, 40, 30}, {2, 0.5f, 1});
    const MeshCollider& collider = *quad.gameObject().GetComponent<MeshCollider>();
    const CameraView view = View();
    const Rect r = quad.localRect();
    const Vec2 uvs[] = {{0.001f, 0.001f}, {0.001f, 0.999f}, {0.999f, 0.999f}, {0.999f, 0.001f},
                        {0.5f, 0.5f},     {0.25f, 0.75f}};
    for (const Vec2 uv : uvs) {
        const Vec3 world = quad.transform().TransformPoint({r.x + uv.x * r.width, r.y + uv.y * r.height, 0});
        const Vec3 screen = view.WorldToScreen(world);
        RaycastHit hit;
        ASSERT_TRUE(collider.Raycast(view, screen.xy(), hit)) << uv.x << ", " << uv.y;
        EXPECT_NEAR(hit.textureCoord.x, uv.x, 1e-3f);
        EXPECT_NEAR(hit.textureCoord.y, uv.y, 1e-3f);
        EXPECT_NEAR(Vec3::Distance(hit.point, world), 0, 1e-3f);
        EXPECT_NEAR(hit.distance, world.z - view.position.z, 1e-3f);
        EXPECT_EQ(hit.collider, &collider);
    }
    // The corners as the vertex order names them: bottom-left, top-left, top-right, bottom-right.
    Vec3 v[4];
    quad.WorldVertices(v);
    EXPECT_NEAR(Vec3::Distance(v[2], quad.transform().TransformPoint({2, 1, 0})), 0, 1e-5f);

    RaycastHit hit;
    const Vec3 outside = quad.transform().TransformPoint({r.x + 1.05f * r.width, 0, 0});
    EXPECT_FALSE(collider.Raycast(view, view.WorldToScreen(outside).xy(), hit));
    quad.transform().SetLocalEulerAngles({0, 90, 0});  // edge-on
    EXPECT_FALSE(collider.Raycast(view, view.WorldToScreen(quad.transform().position()).xy(), hit));
}

TEST_F(MeshTest, ASceneRayCastTakesTheNearestColliderOfTheMaskedLayers) {
    MeshQuad& back = Quad("Back", {0, 0, 0}, {}, Vec3::One());
    MeshQuad& front = Quad("Front", {0, 0, -2}, {}, Vec3::One());
    front.gameObject().GetComponent<MeshCollider>()->layer = 5;
    const Vec2 centre{640, 360};
    RaycastHit hit;
    ASSERT_TRUE(MeshCollider::RaycastAll(fx.tw.world(), View(), centre, hit));
    EXPECT_EQ(&hit.collider->gameObject(), &front.gameObject());
    ASSERT_TRUE(MeshCollider::RaycastAll(fx.tw.world(), View(), centre, hit, ~(1u << 5)));
    EXPECT_EQ(&hit.collider->gameObject(), &back.gameObject());
    back.gameObject().SetActive(false);
    EXPECT_FALSE(MeshCollider::RaycastAll(fx.tw.world(), View(), centre, hit, 1u));
}

TEST_F(MeshTest, TheMaterialsMainTextureCanBeReadAndReplaced) {
    fx.WriteSprite("plate.svg", test::SquareSvg("#e4572e"));
    MeshQuad& quad = Quad("Canvas", {}, {}, Vec3::One());
    quad.texture = "plate.svg";
    quad.textureSize = {64, 64};
    Material& m = quad.material();
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_FALSE(m.HasProperty("_BumpMap"));
    const TexturePtr loaded = m.GetTexture("_MainTex");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), (PixelSize{64, 64}));

    RawTexture canvas;
    ASSERT_TRUE(canvas.Create(fx.tw.world(), {16, 8}, TextureFilter::Nearest));
    EXPECT_FALSE(m.SetTexture("_BumpMap", canvas.texture()));
    EXPECT_TRUE(m.SetTexture("_MainTex", canvas.texture()));
    fx.Frame();
    ASSERT_EQ(fx.renderer->batches().size(), 1u);
    EXPECT_EQ(fx.renderer->batches()[0].texture, canvas.texture().get());
    // Texture coordinates run up from the bottom edge; the renderer's v runs down from the top.
    for (const Vertex& vx : fx.renderer->Triangles()) EXPECT_FLOAT_EQ(vx.uv.y, vx.position.y < 360 ? 0.0f : 1.0f);
}

TEST_F(MeshTest, RawUploadsOfTheWholeBufferAndOfARectangleReadBackBottomRowFirst) {
    constexpr int W = 8, H = 4;
    RawTexture t;
    ASSERT_TRUE(t.Create(fx.tw.world(), {W, H}));
    std::vector<uint8_t> buffer(W * H * 4);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(t.Upload(buffer));
    // A 3 x 2 patch at (2, 1), from a buffer with rows of 5 pixels.
    std::vector<uint8_t> patch(5 * 2 * 4, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) patch[static_cast<size_t>((x + y * 5) * 4 + 3)] = static_cast<uint8_t>(200 + x + 10 * y);
    ASSERT_TRUE(t.UploadRect({2, 1, 3, 2}, patch.data(), 5 * 4));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c)
                buffer[static_cast<size_t>(((2 + x) + (1 + y) * W) * 4 + c)] = patch[static_cast<size_t>((x + y * 5) * 4 + c)];

    std::vector<uint8_t> back;
    ASSERT_TRUE(t.Read(back));
    EXPECT_EQ(back, buffer);
    // On the renderer the first row is the top one: the buffer's last.
    Image image;
    ASSERT_TRUE(fx.renderer->ReadTexture(*t.texture(), image));
    EXPECT_EQ(image.At(0, 0), (Rgba8{buffer[(H - 1) * W * 4], buffer[(H - 1) * W * 4 + 1], buffer[(H - 1) * W * 4 + 2],
                                     buffer[(H - 1) * W * 4 + 3]}));

    EXPECT_FALSE(t.UploadRect({6, 0, 3, 2}, patch.data(), 5 * 4));   // past the right edge
    EXPECT_FALSE(t.Upload(std::span<const uint8_t>(buffer.data(), 10)));  // too short
}

TEST_F(MeshTest, AScreenCaptureHoldsWhatIsDrawnInsideTheRectangle) {
    std::string error;
    auto offscreen = MakeOffscreenRenderer({320, 180}, &error);
    ASSERT_NE(offscreen, nullptr) << error;
    test::TestWorld tw;
    tw->Provide<Renderer>(offscreen);
    tw->AddSystem(std::make_unique<RenderSystem>());
    Camera::SetScreen(tw.world(), {320, 180});

    GameObject& o = tw.Create("Canvas");
    auto& quad = o.AddComponent<MeshQuad>();
    quad.width = 4;  // 320 / 17.8 units: 72 pixels across, centred
    quad.height = 2;
    RawTexture red;
    ASSERT_TRUE(red.Create(tw.world(), {4, 4}));
    ASSERT_TRUE(red.Upload(std::vector<uint8_t>(64, 0)));  // transparent first
    std::vector<uint8_t> fill(64);
    for (size_t i = 0; i < fill.size(); i += 4) fill[i] = 255, fill[i + 3] = 255;
    ASSERT_TRUE(red.Upload(fill));
    quad.material().SetTexture(Material::kMainTexture, red.texture());

    // Around the quad, reaching 20 pixels past the screen's left edge.
    const TexturePtr shot = CaptureScreen(tw.world(), {-20, 50, 200, 80});
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->size(), (PixelSize{200, 80}));
    Image pixels;
    ASSERT_TRUE(offscreen->ReadTexture(*shot, pixels));
    const Rgba8 middle = pixels.At(20 + 160, 40);  // the screen's centre
    EXPECT_GT(middle.r, 240);
    EXPECT_LT(middle.g, 20);
    EXPECT_EQ(pixels.At(5, 40).a, 0);  // off the screen: nothing
    EXPECT_EQ(pixels.At(30, 40).a, 255);  // the background
    EXPECT_LT(pixels.At(30, 40).r, 250);
}

TEST_F(MeshTest, ALineCoversItsWidthWithARoundJoinAndNoOverlap) {
    GameObject& o = fx.tw.Create("Line");
    auto& line = o.AddComponent<LineRenderer>();
    line.points = {{-2, 0, 0}, {2, 0, 0}, {2, 3, 0}};  // a left turn of 90 degrees
    line.SetWidths(0.5f, 0.5f);
    line.SetColors({1, 0, 0, 1}, {0, 0, 1, 1});
    fx.Frame();
    const auto tris = fx.renderer->Triangles();
    ASSERT_GE(tris.size(), 12u);
    double area = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 a = tris[i].position, b = tris[i + 1].position, c = tris[i + 2].position;
        area += std::fabs(Vec2::Cross(b - a, c - a)) * 0.5;
    }
    // Legs of 4 and 3 units, 0.5 wide: the inner corner counted once, and a quarter disc round
    // the outer one.
    const double k = View::Of(fx.tw.world(), {1280, 720}).PixelsPerUnit();
    const double hw = 0.25 * k, expected = (4 + 3) * k * 2 * hw - hw * hw + kPi * hw * hw / 4;
    EXPECT_NEAR(area, expected, 20);
    // Colour runs along the length: the join (4 of 7 units along) is 4/7 of the way to blue.
    int atJoin = 0;
    for (const Vertex& v : tris) {
        if (Vec2::Distance(v.position, {640 + 2 * static_cast<float>(k), 360}) > hw * 1.5) continue;
        ++atJoin;
        EXPECT_NEAR(v.color.b, 255 * 4 / 7.0, 1.5);
    }
    EXPECT_GT(atJoin, 3);

    // Parked far away, a line is outside the view and not drawn.
    for (int i = 0; i < 3; ++i) line.SetPosition(i, {99999, 99999, 99999});
    fx.Frame();
    EXPECT_TRUE(fx.renderer->Triangles().empty());
    // Local points follow the object.
    line.points = {{0, 0, 0}, {1, 0, 0}};
    line.useWorldSpace = false;
    o.transform().SetPosition({3, 1, 0});
    Rect b;
    ASSERT_TRUE(line.WorldBounds(b));
    EXPECT_NEAR(b.x, 3 - 0.25f, 1e-5f);
    EXPECT_NEAR(b.y, 1 - 0.25f, 1e-5f);
}

}  // namespace
}  // namespace ws
