// The paint mask canvas: its start-up checks and set-up, the stamps, lines and erasing, the
// input that drives them, the upload throttle, the transparency measure and the export.
// Canvases here are 8 x 6 world units at the origin, seen by a size-5 camera on a 1280 x 720
// screen, so a texture pixel is hit by aiming at its centre.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "game/paint/alpha_measure.h"
#include "game/paint/canvas_pixels.h"
#include "game/paint/paint_readout.h"
#include "game/paint/paint_stamps.h"
#include "game/paint/paint_toolbar.h"
#include "game/paint/tessor_masking.h"
#include "platform/engine/camera.h"
#include "platform/engine/input/event_system.h"
#include "platform/engine/scene_files.h"
#include "platform/headless/headless_backend.h"
#include "platform/render/image_library.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_collider.h"
#include "platform/render/mesh_quad.h"
#include "platform/render/raw_texture.h"
#include "platform/render/recording_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/ui/image.h"
#include "platform/render/ui/text.h"
#include "platform/render/ui/ui_system.h"
#include "platform/sdl/sdl_image_codec.h"
#include "tests/render/sdl_headless.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

// Allocations are counted while a test asks; painting must make none.
namespace {
// Both are global because operator new has no object to reach them through, and atomic because it
// may be called from more than one thread. Relaxed order is enough in the allocator: the count
// guards no other data.
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};
}  // namespace

// The whole unaligned family, so that every new meets its own delete (the sanitizer checks the
// pairs); kept out of line, so that the compiler sees new and delete, not malloc and free.
namespace {
// Returns null on failure and leaves it to each caller to throw or to pass the null on. A request
// for 0 bytes becomes 1, since malloc(0) may return null, while operator new must give a real
// pointer on success.
void* CountedAlloc(std::size_t size) noexcept {
    if (g_countAllocations.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
}  // namespace
// The two throwing forms turn a null from CountedAlloc into std::bad_alloc, as a plain new
// expression does not expect a null result.
__attribute__((noinline)) void* operator new(std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
// The nothrow forms hand the null to the caller instead; throwing from these noexcept functions
// would end the program.
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
// Each delete form goes to free because each new form above takes its memory from malloc. The size
// passed to the sized forms is not needed for that.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace ws {
namespace {

// The start-up cases compare log lines character by character, so this text must match the
// canvas's message exactly. It is expected in each case except the one that turns
// connectBrushStokes off.
constexpr const char* kM9 =
    "Custom mesh used, but connectBrushStokes is enabled, it can cause problems on the mesh borders wrapping";

// A recording renderer that also keeps every upload: which texture, which rectangle, when.
class UploadLog : public RecordingRenderer {
public:
    // The world is kept by reference for its clock, so it must outlive the renderer.
    explicit UploadLog(const World& world) : RecordingRenderer({1280, 720}, false), world_(world) {
        uploads.reserve(4096);  // so that logging an upload allocates nothing
    }
    // The texture pointer serves only to tell textures apart in To(). It keeps nothing alive, and
    // it is not followed.
    struct Upload {
        const Texture* texture;
        PixelRect rect;  // counted from the top, as the renderer takes it
        double time;
    };
    // The entry is logged before the base class does the upload, with a null rectangle meaning the
    // whole texture. Once the reserved 4096 entries are used, further uploads still happen but are
    // no longer logged, so the vector never grows while allocations are being counted.
    bool UpdateTexture(Texture& texture, const PixelRect* rect, const uint8_t* rgba, int pitch) override {
        if (uploads.size() < uploads.capacity())
            uploads.push_back({&texture, rect ? *rect : PixelRect{0, 0, texture.width(), texture.height()},
                               world_.time().time});
        return RecordingRenderer::UpdateTexture(texture, rect, rgba, pitch);
    }
    using RecordingRenderer::UpdateTexture;
    // Picks out the uploads of one texture in the order they were made. The result is a copy, so
    // clearing the log later does not affect it.
    std::vector<Upload> To(const TexturePtr& t) const {
        std::vector<Upload> out;
        for (const Upload& u : uploads)
            if (u.texture == t.get()) out.push_back(u);
        return out;
    }
    std::vector<Upload> uploads;

private:
    const World& world_;
};

// Says what Canvas() puts into the scene around the component. Switching a part off provokes the
// matching start-up message; a quadWidth of 0 gives a flat mesh, and a null picture leaves the
// material without a texture.
struct Parts {
    bool eventSystem = true;
    bool camera = true;
    bool collider = true;
    bool quad = true;
    float quadWidth = 8;
    TexturePtr picture;
};

// Holds a world with a recording renderer and an image library rooted in a temporary folder, from
// which Canvas() builds test canvases. A test usually configures a canvas, drives it directly or
// through TestInput, and then reads its pixel buffer, its texture or the upload log.
class PaintTest : public ::testing::Test {
protected:
    // The renderer and the image library are provided before any canvas exists, so that start-up
    // finds them. The library reads from the temporary folder, which is where WritePng puts the
    // brushes.
    PaintTest() : renderer(std::make_shared<UploadLog>(tw.world())) {
        Camera::SetScreen(tw.world(), {1280, 720});
        tw->Provide<Renderer>(renderer);
        ImageLibraryOptions o;
        o.assetsRoot = assets.path();
        images = std::make_shared<ImageLibrary>(o, codec, &tw->log());
        tw->Provide<ImageLibrary>(images);
    }

    // A canvas whose settings `configure` sets before it starts; 400 x 300 unless it says otherwise.
    TessorMasking& Canvas(const std::function<void(TessorMasking&)>& configure = {}, Parts parts = {}) {
        // The event system and the camera are made once and reused by later canvases in the same
        // test, so switching them off in Parts has an effect only while the scene has none.
        if (parts.eventSystem && !tw->Find("EventSystem")) tw.Create("EventSystem");
        if (parts.camera && !Camera::Main(tw.world())) tw.Create("Main Camera").AddComponent<Camera>();
        GameObject& o = tw.Create("Canvas");
        // The object stays inactive while parts and settings are added. Activating it at the end
        // runs the component's start-up with the final settings; if it were active from the start,
        // start-up could run before configure had been called.
        o.SetActive(false);
        if (parts.quad) {
            auto& q = o.AddComponent<MeshQuad>();
            q.width = parts.quadWidth;
            q.height = 6;
            if (parts.picture) q.material().SetTexture(Material::kMainTexture, parts.picture);
        }
        if (parts.collider) o.AddComponent<MeshCollider>();
        auto& c = o.AddComponent<TessorMasking>();
        // These defaults are set before configure is called, so a test can override them. They
        // give pixels of 8 / 400 = 0.02 world units, the same in height as in width.
        c.overrideResolution = true;
        c.overrideWidth = 400;
        c.overrideHeight = 300;
        if (configure) configure(c);
        // Cleared just before activation, so that the log then holds the start-up messages alone.
        tw.log().lines.clear();
        o.SetActive(true);
        return c;
    }

    // A picture of random pixels, some of them transparent.
    TexturePtr Picture(int w, int h, uint32_t seed = 7) {
        // The fixed seed yields the same picture on every run. The first loop fills all four
        // channels; the second sets roughly one alpha in four to 0, so that tests meet both
        // transparent and visible pixels.
        std::mt19937 rng(seed);
        Image image(w, h);
        for (uint8_t& b : image.rgba) b = static_cast<uint8_t>(rng());
        for (size_t i = 3; i < image.rgba.size(); i += 4)
            if (rng() % 4 == 0) image.rgba[i] = 0;
        return renderer->CreateTexture(image);
    }
    // A texture's pixels as the canvas holds them: bottom row first.
    std::vector<uint8_t> BottomUp(const Texture& t) {
        // Gives the bytes in the order CanvasPixels::Bytes uses, so the two can be compared
        // directly without turning rows over.
        std::vector<uint8_t> out;
        EXPECT_TRUE(RawTexture::Read(tw.world(), t, out));
        return out;
    }
    void WritePng(const std::string& path, const Image& image) {
        // Paths are relative to the sprites folder under the temporary root, the same form that
        // customBrushes takes. Missing folders are created first, because the codec is handed a
        // complete file name.
        std::filesystem::create_directories((assets.path() / "sprites" / path).parent_path());
        std::string error;
        ASSERT_TRUE(codec->SavePng(image, (assets.path() / "sprites" / path).string(), &error)) << error;
    }
    // Where to aim, in world units, to hit a point of a canvas given in texture pixels.
    static Vec2 WorldOf(const TessorMasking& c, float px, float py) {
        // The fraction across the texture, less a half, is scaled by the canvas size of 8 x 6
        // units. On 400 x 300, pixel (100, 200) gives (0.25 - 0.5) x 8 = -2 and (0.667 - 0.5) x 6
        // = 1. It holds only for a canvas of that size at the origin.
        return {(px / static_cast<float>(c.texWidth()) - 0.5f) * 8.0f,
                (py / static_cast<float>(c.texHeight()) - 0.5f) * 6.0f};
    }
    // The centre of a texture pixel.
    static Vec2 AimAt(const TessorMasking& c, int px, int py) {
        // Half a pixel is added so that the small errors of going to the screen and back cannot
        // tip the hit into a neighbouring pixel.
        return WorldOf(c, static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f);
    }
    static std::vector<uint8_t> Alphas(const CanvasPixels& p) {
        std::vector<uint8_t> out;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) out.push_back(p.AlphaAt(x, y));
        return out;
    }
    // The measure as the scan over the plain array's alpha bytes defines it.
    static float ScannedMeasure(const CanvasPixels& p) {
        // Each transparent pixel counts +1 and any other -1. The byte count is four times the
        // pixel count, which the factor 4 makes up for: with 400 of 800 pixels transparent the sum
        // is 0 and so is the measure; with none it is -800 / 3200 x 400 = -100.
        const std::vector<uint8_t> bytes = p.Bytes();
        int s = 0;
        for (size_t k = 3; k < bytes.size(); k += 4) s += bytes[k] == 0 ? 1 : -1;
        return static_cast<float>(s) / static_cast<float>(bytes.size()) * 100.0f * 4.0f;
    }

    // The order matters: members are built from the top down, and the constructor uses tw to make
    // the renderer. On the way out the renderer goes before the world it refers to.
    test::TempDir assets;
    test::TestWorld tw;
    std::shared_ptr<UploadLog> renderer;
    std::shared_ptr<SdlImageCodec> codec = std::make_shared<SdlImageCodec>();
    std::shared_ptr<ImageLibrary> images;
};

// --- set-up and its checks ---

struct Line {
    // An expected log line. withContext tells whether the message names the canvas object: the
    // check then wants the context "Canvas", and otherwise an empty one.
    LogLevel level;
    std::string text;
    bool withContext;
};

// One start-up scenario: the settings and scene parts to begin with, the complete log expected in
// order, and the size the canvas must end up with.
struct StartCase {
    const char* name;
    std::function<void(TessorMasking&)> configure;
    Parts parts;
    std::vector<Line> log;
    PixelSize size;
};

TEST_F(PaintTest, StartUpReportsEachProblemWordForWordAndClampsTheSize) {
    const Line m9{LogLevel::Warning, kM9, false};
    // Returns a configure function that holds the three numbers by value, so it stays valid after
    // this call has returned and can be stored in the table.
    const auto override = [](int w, int h, float scaler = 1) {
        return [=](TessorMasking& c) {
            c.overrideWidth = w;
            c.overrideHeight = h;
            c.resolutionScaler = scaler;
        };
    };
    Parts noEvents, noCamera, noQuad, noCollider, flatQuad, withPicture;
    noEvents.eventSystem = false;
    noCamera.camera = false;
    noQuad.quad = false;
    noCollider.collider = false;
    flatQuad.quadWidth = 0;
    withPicture.picture = Picture(64, 48);
    // Messages must appear in this order and with nothing extra. A size can be corrected without a
    // word: width 2 becomes 4 silently, width 5000 is reported by the clamp error alone, and
    // height 9000 gets both a warning and the clamp error.
    const std::vector<StartCase> cases = {
        {"defaults", {}, {}, {m9}, {400, 300}},
        {"no event system",
         {},
         noEvents,
         {{LogLevel::Error, "GameObject EventSystem is missing from scene, will have problems with the UI",
           true},
          m9},
         {400, 300}},
        {"no camera",
         {},
         noCamera,
         {{LogLevel::Error, "MainCamera not founded, you must have 1 camera active & tagged as MainCamera",
           true},
          m9},
         {400, 300}},
        {"no mesh renderer",
         {},
         noQuad,
         {{LogLevel::Error, "Fatal error: Current shader doesn't have a property: '_MainTex'", true},
          m9,
          {LogLevel::Warning, "Mesh or MeshFilter is missing, won't be able to see the canvas object",
           false}},
         {400, 300}},
        {"area size alone",
         [](TessorMasking& c) { c.getAreaSize = c.useThreshold = true; },
         {},
         {{LogLevel::Warning,
           "getAreaSize is enabled, but both useThreshold or useMaskLayerOnly are not enabled, getAreaSize "
           "might not work",
           true},
          m9},
         {400, 300}},
        {"empty layer mask",
         [](TessorMasking& c) { c.paintLayerMask = 0; },
         {},
         {{LogLevel::Warning,
           "paintLayerMask is set to 'nothing', assign same layer where the drawing canvas is", true},
          m9},
         {400, 300}},
        {"negative width and a scaler",
         override(-5, 300, 2),
         {},
         {{LogLevel::Warning, "Invalid overrideWidth:-5", true},
          {LogLevel::Warning,
           "Cannot use resolutionScaler with OverrideResolution, setting resolutionScaler to default (1)",
           false},
          m9},
         {4, 300}},
        {"height past 8192",
         override(400, 9000),
         {},
         {{LogLevel::Warning, "Invalid overrideHeight:9000", true},
          m9,
          {LogLevel::Error, "overrideWidth or overrideWidth is invalid - clamping to 4 or 4096", false}},
         {400, 4096}},
        {"width past 4096",
         override(5000, 300),
         {},
         {m9, {LogLevel::Error, "overrideWidth or overrideWidth is invalid - clamping to 4 or 4096", false}},
         {4096, 300}},
        {"width 2", override(2, 300), {}, {m9}, {4, 300}},
        {"no collider",
         {},
         noCollider,
         {m9, {LogLevel::Error, "MeshCollider is missing, won't be able to raycast to canvas object", false}},
         {400, 300}},
        {"flat mesh",
         {},
         flatQuad,
         {m9,
          {LogLevel::Warning, "Mesh or MeshFilter is missing, won't be able to see the canvas object",
           false}},
         {400, 300}},
        {"override with a picture",
         {},
         withPicture,
         {m9,
          {LogLevel::Warning,
           "overrideResolution is not used, when canvas texture is assiged to material, we need to use the "
           "texture size",
           false}},
         {64, 48}},
        {"strokes not connected", [](TessorMasking& c) { c.connectBrushStokes = false; }, {}, {}, {400, 300}},
    };
    for (const StartCase& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestWorld& w = tw;
        // Everything goes, the event system and the camera included, since Canvas() would
        // otherwise reuse them and the cases for a missing one would find it. The following frame
        // lets the removal take effect.
        for (GameObject* root : w->RootObjects()) w->Destroy(*root);
        w.Frames(1);
        TessorMasking& c = Canvas(k.configure, k.parts);
        // An ASSERT, because the loop below indexes both lists by the same number and must not run
        // past the shorter one.
        ASSERT_EQ(w.log().lines.size(), k.log.size());
        for (size_t i = 0; i < k.log.size(); ++i) {
            EXPECT_EQ(w.log().lines[i].level, k.log[i].level) << i;
            EXPECT_EQ(w.log().lines[i].text, k.log[i].text) << i;
            EXPECT_EQ(w.log().lines[i].context, k.log[i].withContext ? "Canvas" : "") << i;
        }
        EXPECT_EQ((PixelSize{c.texWidth(), c.texHeight()}), k.size);
        EXPECT_EQ((PixelSize{c.pixels().width(), c.pixels().height()}), k.size);
        // The scaler is 1 at the end of each case, including the one that asked for 2 together
        // with an override.
        EXPECT_FLOAT_EQ(c.resolutionScaler, 1);
    }
}

TEST_F(PaintTest, WithoutAPictureTheCanvasIsTheScreenSizeInOpaqueWhite) {
    // A height of 960 makes the adjustment visible: it is doubled, so the canvas is 1280 + 20 =
    // 1300 wide and 960 + 40 = 1000 high.
    Camera::SetScreen(tw.world(), {1280, 960});
    TessorMasking& c = Canvas([](TessorMasking& t) {
        t.overrideResolution = false;
        t.canvasSizeAdjust = {10, 20};
    });
    // The adjustment follows the screen height: (10, 20) at 960 pixels is (20, 40).
    EXPECT_EQ(c.canvasSizeAdjust, (Vec2{20, 40}));
    EXPECT_EQ(c.texWidth(), 1300);
    EXPECT_EQ(c.texHeight(), 1000);
    EXPECT_FALSE(c.usingClearingImage());
    EXPECT_EQ(c.clearPixels(), nullptr);
    // The scan covers the alpha of every pixel. The loop after it samples whole pixels at strides
    // of 97 and 89, which keeps the check of the colour short on 1.3 million pixels.
    EXPECT_EQ(c.pixels().ScanZeroAlpha(), 0);
    for (int y = 0; y < c.texHeight(); y += 97)
        for (int x = 0; x < c.texWidth(); x += 89) ASSERT_EQ(c.pixels().At(x, y), 0xffffffffu);
    ASSERT_NE(c.drawingTexture(), nullptr);
    EXPECT_EQ(c.gameObject().GetComponent<MeshQuad>()->material().mainTexture(), c.drawingTexture());
    EXPECT_EQ(BottomUp(*c.drawingTexture()), c.pixels().Bytes());

    TessorMasking& wide = Canvas([](TessorMasking& t) { t.overrideWidth = 1024; });
    EXPECT_EQ(wide.gridSize(), 8);  // 128 cells across 1024 pixels
}

// The picture on the material is copied into the working pixels and into a separate clearing
// image, and the material is then given the drawing texture instead. The 64 x 48 size of the
// picture wins over the 400 x 300 override.
TEST_F(PaintTest, APictureOnTheMaterialBecomesTheClearingImageAndSetsTheSize) {
    const TexturePtr picture = Picture(64, 48);
    const std::vector<uint8_t> bytes = BottomUp(*picture);
    Parts p;
    p.picture = picture;
    TessorMasking& c = Canvas({}, p);
    EXPECT_TRUE(c.usingClearingImage());
    EXPECT_EQ(c.pixels().Bytes(), bytes);
    ASSERT_NE(c.clearPixels(), nullptr);
    EXPECT_EQ(c.clearPixels()->Bytes(), bytes);
    EXPECT_EQ(c.gameObject().GetComponent<MeshQuad>()->material().mainTexture(), c.drawingTexture());
    EXPECT_EQ(BottomUp(*c.drawingTexture()), bytes);

    // The diagonal stroke dirties the pixels so that ClearImage has something to undo. Both the
    // buffer and the texture are checked, so the clear must also have been uploaded.
    c.DrawLine(0, 0, 63, 47);
    c.ClearImage();
    EXPECT_EQ(c.pixels().Bytes(), bytes);
    EXPECT_EQ(BottomUp(*c.drawingTexture()), bytes);

    // Rebuilt in place, the canvas starts again from the same picture, not from its own texture.
    c.DrawLine(0, 0, 63, 47);
    // By now the material shows the canvas's own painted texture. Taking the picture from there
    // again would bring the stroke back, so the equality proves that the first picture was
    // remembered.
    c.InitializeEverything();
    EXPECT_EQ(c.pixels().Bytes(), bytes);
    // A new picture replaces it, size and all.
    const TexturePtr next = Picture(32, 16, 99);
    c.SetCanvasImage(next);
    EXPECT_EQ((PixelSize{c.texWidth(), c.texHeight()}), (PixelSize{32, 16}));
    EXPECT_EQ(c.pixels().Bytes(), BottomUp(*next));
}

TEST_F(PaintTest, AnInitiallyTransparentPictureKeepsItsColours) {
    const TexturePtr picture = Picture(50, 40);
    const std::vector<uint8_t> bytes = BottomUp(*picture);
    Parts p;
    p.picture = picture;
    TessorMasking& c = Canvas([](TessorMasking& t) { t.isInitialAlphaZero = true; }, p);
    const std::vector<uint8_t> now = c.pixels().Bytes();
    ASSERT_EQ(now.size(), bytes.size());
    // In these bytes every fourth one, at i % 4 == 3, is the alpha. It must be 0, while the three
    // colour bytes before it keep the picture's values.
    for (size_t i = 0; i < now.size(); ++i) ASSERT_EQ(now[i], i % 4 == 3 ? 0 : bytes[i]) << i;
    EXPECT_FLOAT_EQ(c.CurrentMeasure(), 100);
}

TEST_F(PaintTest, BrushSizesAreClampedAndTheirLineSpacingSurvivesReinitialisation) {
    TessorMasking& c = Canvas();
    EXPECT_EQ(c.brushSizeDiv4(), 6);  // a fresh canvas spaces line stamps 7 points apart
    struct Case {
        int asked, size, div4;
    };
    // The derived values follow the clamped size, not the one asked for: 5000 becomes 999, with
    // 999 / 4 = 249 in whole numbers, and 0 becomes 1, with 1 / 4 = 0. A spacing of 0 still
    // stamps, on every point of a line.
    for (const Case k : {Case{0, 1, 0}, Case{5000, 999, 249}, Case{30, 30, 7}}) {
        c.SetBrushSize(k.asked);
        EXPECT_EQ(c.brushSize, k.size) << k.asked;
        EXPECT_EQ(c.brushSizeX1(), 2 * k.size);
        EXPECT_EQ(c.brushSizeXbrushSize(), k.size * k.size);
        EXPECT_EQ(c.brushSizeX4(), 4 * k.size * k.size);
        EXPECT_EQ(c.brushSizeDiv4(), k.div4);
    }
    // The last size set was 30, so the spacing value must still be 30 / 4 = 7 and must not fall
    // back to the fresh canvas's 6.
    c.InitializeEverything();
    EXPECT_EQ(c.brushSizeDiv4(), 7);
    c.SetDrawModeShapes();
    EXPECT_EQ(c.drawMode, DrawMode::CustomBrush);
}

// --- stamps ---

struct DiscCase {
    // A stamp with sample pixels that must and must not change. cells is the total number of
    // transparent pixels afterwards, which catches any stray pixel the samples miss.
    int brushSize, x, y;
    std::vector<std::pair<int, int>> changed, unchanged;
    int cells;
};

// A disc takes offsets from -r up to r - 1 whose squares add up to at most r x r. For radius 2 the
// columns hold 1, 3, 4 and 3 cells, 11 in all, so (8, 10) is in and (12, 10) is out. Radius 1 has
// 3 cells, of which the corner at (0, 0) cuts off two.
TEST_F(PaintTest, DiscStampsCoverTheirCellsAndNoMore) {
    const std::vector<DiscCase> cases = {
        {1, 0, 0, {{0, 0}}, {{1, 0}, {0, 1}}, 1},
        {2, 10, 10, {{8, 10}, {10, 8}, {11, 11}}, {{12, 10}, {10, 12}, {8, 8}}, 11},
    };
    for (const DiscCase& k : cases) {
        SCOPED_TRACE(k.brushSize);
        TessorMasking& c = Canvas();
        c.SetBrushSize(k.brushSize);
        c.DrawCircle(k.x, k.y);
        for (auto [x, y] : k.changed) EXPECT_EQ(c.pixels().AlphaAt(x, y), 0) << x << "," << y;
        for (auto [x, y] : k.unchanged) EXPECT_EQ(c.pixels().AlphaAt(x, y), 255) << x << "," << y;
        EXPECT_EQ(c.pixels().ScanZeroAlpha(), k.cells);
        // The alpha sits in the top byte of a packed pixel, so the mask keeps the three colour
        // bytes, which must still be white.
        EXPECT_EQ(c.pixels().At(k.x, k.y) & 0x00ffffffu, 0x00ffffffu);  // colour untouched
    }
}

// Paints the same random stamps on two buffers, one by row spans and one by the plain cell-by-cell
// test, and demands identical bytes. The cell scan serves as the reference for the faster form.
TEST(PaintStampsTest, RowSpansChangeExactlyTheBytesTheCellScanChanges) {
    std::mt19937 rng(3);
    CanvasPixels clear, spans, cells;
    ASSERT_TRUE(clear.Allocate(97, 61));
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x)
            clear.Row(y)[x] = static_cast<uint32_t>(rng()) & (rng() % 3 ? ~0u : 0x00ffffffu);
    // The rows were written directly, past the code that tracks transparent pixels, so the count
    // has to be taken afresh before the buffer is copied.
    clear.Recount();
    // Every radius up to 40 and the default 24, and scans out of step with the radius field.
    std::vector<DiscShape> shapes;
    // The loop covers the regular shapes. The two added by hand have fields that do not belong to
    // one radius, so the spans must be worked out from the fields actually given and not from
    // brushSize alone.
    for (int r = 1; r <= 40; ++r) shapes.push_back(DiscShape::OfRadius(r));
    shapes.push_back({5, 16, 64, 256});
    shapes.push_back({12, 10, 100, 90});
    for (const DiscShape& shape : shapes) {
        SCOPED_TRACE(shape.brushSize);
        spans.Allocate(97, 61);
        cells.Allocate(97, 61);
        spans.CopyFrom(clear);
        cells.CopyFrom(clear);
        DiscSpans disc;
        disc.Use(shape);
        for (int i = 0; i < 40; ++i) {
            // Centres run from -20 to 119 across and from -20 to 79 up, past all four edges of the
            // 97 x 61 buffer, so that clipped discs and discs wholly outside are tried too.
            const int x = static_cast<int>(rng() % 140) - 20, y = static_cast<int>(rng() % 100) - 20;
            // Three kinds of stamp: alpha 0, a random alpha, and a restore from the clear buffer.
            // Stamps overlap, so pixels turn transparent and visible again, which is what the
            // tracked count has to survive.
            const int kind = static_cast<int>(rng() % 3);
            const uint8_t alpha = kind == 0 ? 0 : static_cast<uint8_t>(rng());
            const CanvasPixels* restore = kind == 2 ? &clear : nullptr;
            StampDisc(spans, disc, x, y, alpha, restore);
            StampDiscCellByCell(cells, shape, x, y, alpha, restore);
        }
        ASSERT_EQ(spans.Bytes(), cells.Bytes());
        EXPECT_EQ(spans.zeroAlphaCount(), spans.ScanZeroAlpha());
        EXPECT_EQ(cells.zeroAlphaCount(), cells.ScanZeroAlpha());
    }
}

// The paint alpha selects what a disc does. With 0 it makes an opaque start transparent; with 255,
// on a canvas started transparent, it brings back the picture's own alpha, which may itself be 0,
// instead of writing 255 everywhere.
TEST_F(PaintTest, PaintAlphaZeroClearsAndPaintAlpha255RestoresTheClearingImage) {
    const TexturePtr picture = Picture(80, 60);
    const std::vector<uint8_t> original = BottomUp(*picture);
    Parts p;
    p.picture = picture;
    struct Case {
        uint8_t alpha;
        bool startTransparent;
    };
    for (const Case k : {Case{0, false}, Case{255, true}}) {
        SCOPED_TRACE(int{k.alpha});
        TessorMasking& c = Canvas([&](TessorMasking& t) { t.isInitialAlphaZero = k.startTransparent; }, p);
        // One pixel of the disc gets colours of its own first: a stamp leaves colours as they are.
        c.SetPaintColor({10, 20, 30, 77});
        c.DrawPoint(40, 30);
        const std::vector<uint8_t> before = c.pixels().Bytes();
        c.SetPaintColor({1, 2, 3, k.alpha});
        c.SetBrushSize(6);
        c.DrawCircle(40, 30);
        const std::vector<uint8_t> after = c.pixels().Bytes();
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 80; ++x) {
                const size_t i = static_cast<size_t>(x + y * 80) * 4;
                // The rule of the disc for radius 6 at (40, 30): squares up to 36, with the far
                // column and row left out. So (34, 30) is inside, while (46, 30) is outside
                // although it is just as far away.
                const bool inDisc = (x - 40) * (x - 40) + (y - 30) * (y - 30) <= 36 && x < 46 && y < 36;
                for (int b = 0; b < 3; ++b) ASSERT_EQ(after[i + b], before[i + b]) << x << "," << y;
                // Outside the disc the alpha stays as it was. Inside it is the picture's alpha for
                // paint 255 and 0 for paint 0.
                const uint8_t expected = !inDisc ? before[i + 3] : k.alpha == 255 ? original[i + 3] : 0;
                ASSERT_EQ(after[i + 3], expected) << x << "," << y;
            }
        }
        EXPECT_EQ(c.pixels().zeroAlphaCount(), c.pixels().ScanZeroAlpha());
    }
}

TEST_F(PaintTest, TheEraserRestoresAllFourBytesFromTheClearingImageOrTheClearColour) {
    const TexturePtr picture = Picture(40, 30);
    const std::vector<uint8_t> original = BottomUp(*picture);
    Parts p;
    p.picture = picture;
    for (bool withPicture : {true, false}) {
        SCOPED_TRACE(withPicture);
        TessorMasking& c = Canvas({}, withPicture ? p : Parts{});
        // Every pixel of a 40 x 30 block is painted a colour of its own with alpha 0, so that all
        // four bytes differ from what the eraser should restore. Without the picture the canvas is
        // 400 x 300, and the block is its lower left corner.
        c.SetPaintColor({9, 8, 7, 0});
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) c.DrawPoint(x, y);
        c.SetBrushSize(3);
        c.EraseWithImageLine({5, 15}, {30, 15});
        // The spacing value is the brush size over four, and stamps fall one further apart than
        // that. For size 3 it is 3 / 4 = 0, so the step is 1 and the loop checks each x from 5 to
        // 30. Written this way, it also fits larger brushes, whose first stamp lies step - 1
        // points along the line.
        const int step = c.brushSizeDiv4() + 1;
        for (int x = 5 + step - 1; x <= 30; x += step) {
            const CanvasPixels& px = c.pixels();
            const uint32_t want =
                withPicture ? CanvasPixels::Pack({original[static_cast<size_t>(x + 15 * 40) * 4],
                                                  original[static_cast<size_t>(x + 15 * 40) * 4 + 1],
                                                  original[static_cast<size_t>(x + 15 * 40) * 4 + 2],
                                                  original[static_cast<size_t>(x + 15 * 40) * 4 + 3]})
                            : 0xffffffffu;
            EXPECT_EQ(px.At(x, 15), want) << x;
        }
        // Row 25 is ten rows from the stroke, beyond its radius of 3, so the painted colour must
        // still be there, all four bytes of it.
        EXPECT_EQ(c.pixels().At(5, 25), CanvasPixels::Pack({9, 8, 7, 0}));
        EXPECT_EQ(c.pixels().zeroAlphaCount(), c.pixels().ScanZeroAlpha());
        EXPECT_EQ(c.checkAlphaValue(), 30);  // erasing is not measured
    }
}

// Goes through the operations that would read a clearing image, on a canvas that has none. Each
// has to use opaque white in its place and must not follow the null clearPixels.
TEST_F(PaintTest, WithoutAClearingImageEveryReaderOfItGetsTheClearColour) {
    TessorMasking& c = Canvas();
    ASSERT_EQ(c.clearPixels(), nullptr);
    c.ClearImageWithAlphaZero();
    // White with alpha 0: the clear takes the visibility away and leaves the colour bytes in
    // place.
    EXPECT_EQ(c.pixels().At(7, 7), 0x00ffffffu);
    // Paint alpha 255 means restore. With no image to restore from, the transparent pixel gets
    // back the alpha 255 of the white canvas.
    c.SetPaintColor({0, 0, 0, 255});
    c.SetBrushSize(4);
    c.DrawCircle(10, 10);
    EXPECT_EQ(c.pixels().At(10, 10), 0xffffffffu);  // the white canvas's own alpha
    c.EraseWithImage(100, 100);
    EXPECT_EQ(c.pixels().At(100, 100), 0xffffffffu);
    c.ClearImageWithAlphaZero();
    c.ClearImageWithImage();
    EXPECT_EQ(c.pixels().ScanZeroAlpha(), 0);
    EXPECT_EQ(c.pixels().At(200, 150), 0xffffffffu);
}

// The walker moves one step along one axis at a time, so a diagonal from (0, 0) to (3, 3) has 7
// points. It counts points and stamps when spacing + 1 of them have gone by: with spacing 6 the
// first stamp on 0..10 is x 6, and the next, 13, is beyond the end. A single point with spacing 6
// therefore gets no stamp.
TEST(PaintStampsTest, TheLineWalkerStampsEverySpacingPlusOnePoints) {
    struct Case {
        int x0, y0, x1, y1, spacing;
        std::vector<std::pair<int, int>> stamps;
    };
    const std::vector<Case> cases = {
        {0, 0, 3, 3, 0, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}}},
        {0, 0, 10, 0, 6, {{6, 0}}},
        {2, 2, 0, 0, 0, {{2, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}}},
        {0, 5, 0, 0, 1, {{0, 4}, {0, 2}, {0, 0}}},
        {4, 4, 4, 4, 0, {{4, 4}}},
        {4, 4, 4, 4, 6, {}},
    };
    for (const Case& k : cases) {
        std::vector<std::pair<int, int>> got;
        WalkLine(k.x0, k.y0, k.x1, k.y1, k.spacing, [&](int x, int y) { got.emplace_back(x, y); });
        EXPECT_EQ(got, k.stamps) << k.x0 << "," << k.y0 << " -> " << k.x1 << "," << k.y1;
    }
}

TEST_F(PaintTest, ACanvasLineSpacesItsDiscsBySetBrushSize) {
    // Setting the field directly changes the radius of the disc but not the line spacing, which is
    // still that of a fresh canvas; SetBrushSize would have changed both.
    TessorMasking& c = Canvas([](TessorMasking& t) { t.brushSize = 1; });
    c.DrawLine(0, 0, 10, 0);                   // spacing 6 until SetBrushSize: one stamp, at (6, 0)
    EXPECT_EQ(c.pixels().ScanZeroAlpha(), 2);  // a radius-1 disc there: (5, 0) and (6, 0)
    EXPECT_EQ(c.pixels().AlphaAt(6, 0), 0);
    EXPECT_EQ(c.pixels().AlphaAt(5, 0), 0);
}

// A 5 x 3 brush, bottom row first: row 0 inks column 0, row 1 column 1, row 2 all five.
Image ShearProbeBrush() {
    // Each row has its own pattern, so a brush that is drawn upside down, mirrored or shifted by a
    // row lands on visibly different pixels.
    Image image(5, 3, {0, 0, 0, 0});
    image.Set(0, 2, {0, 0, 0, 255});  // Image rows run from the top
    image.Set(1, 1, {0, 0, 0, 255});
    for (int x = 0; x < 5; ++x) image.Set(x, 0, {0, 0, 0, 255});
    return image;
}

// Each case makes one stamp and compares the full set of changed pixels with the expected one, so
// both missing and extra pixels fail.
TEST_F(PaintTest, ACustomBrushLandsRowForRowWithItsClampingBlendAndLock) {
    WritePng("brush/probe.png", ShearProbeBrush());
    Image dot(1, 1, {0, 0, 0, 255});
    WritePng("brush/dot.png", dot);
    // A stamp moves the alpha by strength x 255 x 0.01 of the way to its target, and 100 / 255
    // makes that factor 1. With 0.01 it is 0.0255, so 255 drops by about 6.5.
    const float fullStrength = 100.0f / 255.0f;  // one stamp reaches the target
    struct Case {
        const char* name;
        const char* brush;
        float strength;
        bool lock;
        int px, py;
        std::vector<std::pair<int, int>> inked;  // pixels that move; all others stay at 255
        uint8_t inkedAlpha;
    };
    // The brush's lower left pixel goes 2 left of and 2 below the aimed one: (50, 60) gives (48,
    // 58). At the top right (397, 297) would overrun the width, so the column is pulled back to
    // 400 - 5 = 395, while row 297 just fits the 3 rows.
    const std::vector<Case> cases = {
        // At the bottom-left corner the origin is pushed to column 0, row 1.
        {"corner",
         "brush/probe.png",
         fullStrength,
         false,
         0,
         0,
         {{0, 1}, {1, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}},
         0},
        {"middle",
         "brush/probe.png",
         fullStrength,
         false,
         50,
         60,
         {{48, 58}, {49, 59}, {48, 60}, {49, 60}, {50, 60}, {51, 60}, {52, 60}},
         0},
        {"top right",
         "brush/probe.png",
         fullStrength,
         false,
         399,
         299,
         {{395, 297}, {396, 298}, {395, 299}, {396, 299}, {397, 299}, {398, 299}, {399, 299}},
         0},
        // The default strength moves 2.55 % of the way: 255 - 6.5 truncates to 248.
        {"default strength", "brush/dot.png", 0.01f, false, 20, 20, {{20, 20}}, 248},
        {"locked", "brush/probe.png", fullStrength, true, 50, 60, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TessorMasking& c = Canvas([&](TessorMasking& t) {
            t.customBrushes = {k.brush};
            t.drawMode = DrawMode::CustomBrush;
            t.brushAlphaStrength = k.strength;
            t.useLockArea = k.lock;
        });
        // Makes sure the brush picture was loaded; without it the locked case, which expects no
        // change, would pass for the wrong reason.
        ASSERT_FALSE(c.customBrush().empty());
        c.DrawCustomBrush(k.px, k.py);
        std::vector<std::pair<int, int>> moved;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (c.pixels().AlphaAt(x, y) != 255) {
                    moved.emplace_back(x, y);
                    EXPECT_EQ(c.pixels().AlphaAt(x, y), k.inkedAlpha) << x << "," << y;
                }
        std::vector<std::pair<int, int>> want = k.inked;
        // The scan collects pixels row by row, so the expected list is put in the same order, by y
        // first and then by x.
        std::sort(want.begin(), want.end(),
                  [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
        EXPECT_EQ(moved, want);
        EXPECT_EQ(c.pixels().zeroAlphaCount(), c.pixels().ScanZeroAlpha());
        // One stamp takes the countdown from 30 to 29. That holds for the locked case as well,
        // where no pixel changes.
        EXPECT_EQ(c.checkAlphaValue(), 29);  // measured even when nothing moved
    }
}

// Starting from alpha 0, one stamp covers 0.2 x 255 x 0.01 = 0.51 of the way to the picture's
// alpha, and the result is truncated: a target of 101 gives 51.51 and so 51. The target is the
// picture's alpha at that pixel, not 255.
TEST_F(PaintTest, ACustomBrushWithPaintAlpha255MovesTowardTheClearingImage) {
    WritePng("brush/dot.png", Image(1, 1, {0, 0, 0, 255}));
    const TexturePtr picture = Picture(30, 30);
    const std::vector<uint8_t> original = BottomUp(*picture);
    Parts p;
    p.picture = picture;
    TessorMasking& c = Canvas(
        [](TessorMasking& t) {
            t.customBrushes = {"brush/dot.png"};
            t.drawMode = DrawMode::CustomBrush;
            t.isInitialAlphaZero = true;
            t.paintColor = {1, 1, 1, 1};
            t.brushAlphaStrength = 0.2f;
        },
        p);
    c.DrawCustomBrush(10, 12);
    const uint8_t target = original[static_cast<size_t>(10 + 12 * 30) * 4 + 3];
    EXPECT_EQ(c.pixels().AlphaAt(10, 12),
              static_cast<uint8_t>(0.2f * 255.0f * 0.01f * static_cast<float>(target)));
}

// --- input ---

TEST_F(PaintTest, AShapeLineReachesAQuarterBrushBeyondBothEnds) {
    // Aimed a hair above the pixel rows, so that the direction between the points is exactly
    // along x; the one-point case aims at the canvas's centre, which maps to (200, 150) exactly.
    struct Case {
        const char* name;
        float fromX, toX, y;
        bool snap;
        std::optional<std::pair<int, int>> line;  // the x range DrawLine would be given, at y 100
    };
    // With the default brush of 24 a quarter is 6, so a drag from 100 to 200 is drawn as a line
    // from 94 to 206. Its stamps fall on 100, 107 and so on up to 205.
    const std::vector<Case> cases = {
        {"press 100, release 200", 100.5f, 200.5f, 100.01f, false, std::pair{94, 206}},
        {"one point", 200, 200, 150, false, std::nullopt},
        {"snapped to 10", 103.5f, 187.5f, 100.01f, true, std::pair{94, 190}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto settings = [&](TessorMasking& t) {
            t.drawMode = DrawMode::ShapeLines;
            t.snapLinesToGrid = k.snap;
            t.gridResolution = 40;
        };
        // The expected result is painted by a direct DrawLine on a second canvas with the same
        // settings, which avoids listing the pixels by hand. A case without a line leaves that
        // canvas blank.
        TessorMasking& reference = Canvas(settings);
        if (k.line) reference.DrawLine(k.line->first, 100, k.line->second, 100);
        TessorMasking& c = Canvas(settings);
        // Both canvases lie in the same place, so the reference is switched off before the pointer
        // goes down; otherwise the stroke would reach it too.
        reference.gameObject().SetActive(false);
        test::TestInput in(tw);
        in.PressAt(WorldOf(c, k.fromX, k.y));
        EXPECT_TRUE(c.haveStartedLine());
        in.DragTo(WorldOf(c, k.toX, k.y), 4);
        in.Release();
        EXPECT_FALSE(c.haveStartedLine());
        EXPECT_EQ(Alphas(c.pixels()), Alphas(reference.pixels()));
        if (!k.line) {
            EXPECT_EQ(c.pixels().ScanZeroAlpha(), 0);
        }
        // Only the canvases are removed. The camera and the event system stay for the next case,
        // and the frame lets the removal take effect.
        for (GameObject* root : tw->RootObjects())
            if (root->name() == "Canvas") tw->Destroy(*root);
        tw.Frames(1);
    }
}

TEST_F(PaintTest, AMouseStrokeThatLeavesTheCanvasRestartsWhereItComesBack) {
    TessorMasking& c = Canvas([](TessorMasking& t) { t.brushSize = 4; });
    // With size 4 the spacing value is 1, so stamps fall on every second point and the stroke has
    // no gaps at the pixels sampled below.
    c.SetBrushSize(4);
    test::TestInput in(tw);
    in.PressAt(AimAt(c, 50, 150));
    in.DragTo(AimAt(c, 50, 290), 10);
    // The canvas ends at y 3 and the camera shows up to y 5, so 4.5 is off the canvas but still on
    // the screen. The pointer then crosses to the other side out there, with the button held.
    in.DragTo({AimAt(c, 50, 0).x, 4.5f}, 2);  // off the top edge
    EXPECT_TRUE(c.wentOutside());
    in.DragTo({AimAt(c, 350, 0).x, 4.5f}, 6);
    in.DragTo(AimAt(c, 350, 290), 2);
    in.DragTo(AimAt(c, 350, 150), 10);
    in.Release();
    EXPECT_EQ(c.pixels().AlphaAt(50, 200), 0);
    EXPECT_EQ(c.pixels().AlphaAt(350, 200), 0);
    // Were the point of return joined to the last point inside, the line between them would run
    // along row 290. These samples between the two columns must stay opaque.
    for (int x = 60; x <= 340; x += 10) EXPECT_EQ(c.pixels().AlphaAt(x, 290), 255) << x;
    EXPECT_EQ(c.pixels().zeroAlphaCount(), c.pixels().ScanZeroAlpha());
}

// Claims the left part of the screen for an interface element.
class LeftPanel : public UiHitTester {
public:
    explicit LeftPanel(GameObject& element) : element_(element) {}
    // Answers in screen pixels: the element for x below 500, null elsewhere. The element is held
    // by reference and has to outlive the tester.
    GameObject* HitTest(Vec2 p) override { return p.x < 500 ? &element_ : nullptr; }

private:
    GameObject& element_;
};

// A touch on the canvas paints in the free case only. A second finger resting on the panel, or an
// object selected in the event system, must stop it even though the painting finger itself is
// clear of the panel.
TEST_F(PaintTest, TouchesPaintOnlyWhileNoTouchIsOnTheInterfaceAndNothingIsSelected) {
    struct Case {
        const char* name;
        bool fingerOnPanel;
        bool selection;
        bool paints;
    };
    const std::vector<Case> cases = {{"free", false, false, true},
                                     {"a finger on the panel", true, false, false},
                                     {"a selection", false, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TessorMasking& c = Canvas([](TessorMasking& t) { t.enableTouch = true; });
        GameObject& panel = tw.Create("Panel");
        LeftPanel tester(panel);
        EventSystem& events = EventSystem::Of(tw.world());
        // The tester is a local of this loop turn, so it is removed again below before it goes out
        // of scope.
        events.AddHitTester(tester);
        events.SetSelected(k.selection ? &panel : nullptr);
        test::TestInput in(tw);
        if (k.fingerOnPanel)
            in.Touch(0, PointerPhase::Began, AimAt(c, 20, 150));  // the panel covers x < 500 px
        // Canvas pixel 300 lies near screen x 785, clear of the panel's 500, while pixel 20 lies
        // near 382 and is under it.
        in.Touch(1, PointerPhase::Began, AimAt(c, 300, 150));
        in.Frames(1);
        in.Touch(1, PointerPhase::Moved, AimAt(c, 320, 160));
        in.Frames(1);
        if (k.fingerOnPanel) in.Touch(0, PointerPhase::Ended);
        in.Touch(1, PointerPhase::Ended);
        in.Frames(1);
        EXPECT_EQ(c.pixels().AlphaAt(300, 150) == 0, k.paints);
        EXPECT_EQ(c.pixels().AlphaAt(20, 150), 255);
        events.RemoveHitTester(tester);
        // The selection belongs to the world and would carry over into the next case, so it is
        // taken back before the panel is destroyed.
        events.SetSelected(nullptr);
        tw->Destroy(panel);
        tw->Destroy(c.gameObject());
        tw.Frames(1);
    }
}

// Fingers 3 and 19 draw along rows 50 and 250 at the same time. If they shared one previous
// position, each move would draw a line from one row to the other, and the column at x 100 would
// show it.
TEST_F(PaintTest, EachFingerStrokesOnItsOwnAndUnknownFingersAreIgnored) {
    TessorMasking& c = Canvas([](TessorMasking& t) { t.enableTouch = true; });
    c.SetBrushSize(4);
    test::TestInput in(tw);
    // Finger 25 has no slot (and no place in the scripted input): its events go in raw.
    auto finger25 = [&](RawInput::Kind kind, int py) {
        in.source().Push(RawInput::Touch(kind, 25, in.ScreenOf(AimAt(c, 300, py))));
    };
    in.Touch(3, PointerPhase::Began, AimAt(c, 50, 50));
    in.Touch(19, PointerPhase::Began, AimAt(c, 50, 250));
    finger25(RawInput::Kind::Down, 60);
    in.Frames(1);
    for (int x = 60; x <= 150; x += 10) {
        in.Touch(3, PointerPhase::Moved, AimAt(c, x, 50));
        in.Touch(19, PointerPhase::Moved, AimAt(c, x, 250));
        // The loop's x is passed as the height here, so finger 25 would draw upward at x 300, from
        // 60 to 150, if it were tracked. Pixel (300, 100) is on that path.
        finger25(RawInput::Kind::Move, x);
        in.Frames(1);
    }
    in.Touch(3, PointerPhase::Ended);
    in.Touch(19, PointerPhase::Ended);
    finger25(RawInput::Kind::Up, 150);
    in.Frames(1);
    EXPECT_FALSE(c.wasTouching());
    for (int x = 52; x <= 150; x += 7) {
        EXPECT_EQ(c.pixels().AlphaAt(x, 50), 0) << x;
        EXPECT_EQ(c.pixels().AlphaAt(x, 250), 0) << x;
    }
    for (int y = 60; y <= 240; y += 10)
        EXPECT_EQ(c.pixels().AlphaAt(100, y), 255) << y;  // nothing joins the two
    EXPECT_EQ(c.pixels().AlphaAt(300, 100), 255);         // finger 25 has no slot
}

// The line is held back until the finger lifts. The brush size is set through the field, so the
// discs have radius 1 while the spacing stays at that of a fresh canvas.
TEST_F(PaintTest, ATouchShapeLineIsDrawnWhenTheLastFingerLifts) {
    TessorMasking& c = Canvas([](TessorMasking& t) {
        t.enableTouch = true;
        t.drawMode = DrawMode::ShapeLines;
        t.brushSize = 1;
    });
    test::TestInput in(tw);
    in.Touch(2, PointerPhase::Began, AimAt(c, 100, 100));
    in.Frames(1);
    in.Touch(2, PointerPhase::Moved, AimAt(c, 200, 100));
    in.Frames(1);
    EXPECT_EQ(c.pixels().ScanZeroAlpha(), 0);  // only the preview while the finger is down
    in.Touch(2, PointerPhase::Ended);
    in.Frames(1);
    // Not extended at its ends: stamps every 7th point from 100 on.
    EXPECT_EQ(c.pixels().AlphaAt(106, 100), 0);
    // From 106 in steps of 7 the fourteenth stamp falls on 197. The next would be 204, past the
    // end at 200, and the disc at 197 reaches no further right than 197 itself, so 199 stays
    // opaque.
    EXPECT_EQ(c.pixels().AlphaAt(197, 100), 0);
    EXPECT_EQ(c.pixels().AlphaAt(199, 100), 255);
    EXPECT_EQ(c.pixels().ScanZeroAlpha(), 14 * 3);  // 14 radius-1 discs of 3 pixels
}

TEST_F(PaintTest, UploadsCarryOnlyTheChangedRectangleAtTheThrottledRate) {
    TessorMasking& c = Canvas();
    // Building the canvas uploads its texture too; those entries are dropped so that what follows
    // counts painting alone.
    renderer->uploads.clear();
    c.DrawCircle(200, 150);
    c.UpdateTexture();
    std::vector<UploadLog::Upload> up = renderer->To(c.drawingTexture());
    ASSERT_EQ(up.size(), 1u);
    // The disc of radius 24 around (200, 150) covers 48 pixels each way. Canvas rows count from
    // the bottom and upload rows from the top, so the highest row, 173, becomes 300 - 174 = 126.
    EXPECT_EQ(up[0].rect, (PixelRect{176, 300 - 174, 48, 48}));  // x 176..223, y 126..173, from the top
    EXPECT_EQ(BottomUp(*c.drawingTexture()), c.pixels().Bytes());
    // The first upload must have emptied the changed rectangle, so this second call has nothing to
    // send.
    c.UpdateTexture();  // nothing changed since
    EXPECT_EQ(renderer->To(c.drawingTexture()).size(), 1u);
    tw->Destroy(c.gameObject());
    tw.Frames(1);

    struct Case {
        bool realTime;
    };
    // The same 40-frame stroke is drawn with and without realTimeTexUpdate. The first must upload
    // on the press and on each of the 40 moves, 41 times; the second at most once in 0.1 s, which
    // over about 0.67 s comes to no more than 8.
    for (const Case k : {Case{true}, Case{false}}) {
        SCOPED_TRACE(k.realTime);
        TessorMasking& t = Canvas([&](TessorMasking& s) { s.realTimeTexUpdate = k.realTime; });
        renderer->uploads.clear();
        test::TestInput in(tw);
        in.PressAt(AimAt(t, 20, 150));
        in.DragTo(AimAt(t, 380, 150), 40);  // 40 frames, about 0.67 s
        const double lastChange = tw->time().time;
        in.Release();
        // The throttle can hold back the last change for up to 0.1 s. The extra 0.3 s gives it
        // time to go out, so that the texture and the buffer can be compared below.
        tw.Step(0.3);
        up = renderer->To(t.drawingTexture());
        if (k.realTime) {
            EXPECT_GE(up.size(), 41u);  // every painting frame
        } else {
            EXPECT_LE(up.size(), 8u);
            for (size_t i = 1; i < up.size(); ++i) EXPECT_GE(up[i].time - up[i - 1].time, 0.1 - 1e-9) << i;
        }
        ASSERT_FALSE(up.empty());
        EXPECT_GE(up.back().time, lastChange);
        // Each upload must stay under 60000 pixels, half the canvas. A throttled upload gathers
        // the changes of several frames but still not the whole stroke.
        for (const UploadLog::Upload& u : up) EXPECT_LT(u.rect.width * u.rect.height, 400 * 300 / 2);
        EXPECT_EQ(BottomUp(*t.drawingTexture()), t.pixels().Bytes());
        tw->Destroy(t.gameObject());
        tw.Frames(1);
    }
}

// The preview is a LineRenderer with a marker at each end, both made from the model. While no line
// is being drawn, all of them wait at a far-off parked position instead of being switched off.
TEST_F(PaintTest, TheLinePreviewFollowsThePressWithItsTwoMarkers) {
    GameObject& model = tw.Create("Ring");
    model.AddComponent<SpriteRenderer>().image = "ring.svg";
    model.SetActive(false);
    LineRenderer* line = nullptr;
    TessorMasking& c = Canvas([&](TessorMasking& t) {
        // Added inside configure, before the canvas is activated, so that start-up finds the
        // LineRenderer on the object. The pointer is kept for the checks.
        line = &t.gameObject().AddComponent<LineRenderer>();
        t.previewLineCircle = &model;
        t.drawMode = DrawMode::ShapeLines;
        t.paintColor = {1, 0.5f, 0, 1};
        t.brushSize = 10;
    });
    GameObject* start = c.previewLineCircleStart();
    GameObject* end = c.previewLineCircleEnd();
    ASSERT_TRUE(start && end && start != end);
    const Vec3 parked{99999, 99999, 99999};
    auto expectParked = [&] {
        EXPECT_EQ(line->GetPosition(0), parked);
        EXPECT_EQ(line->GetPosition(1), parked);
        EXPECT_EQ(start->transform().localPosition(), parked);
        EXPECT_EQ(end->transform().localPosition(), parked);
    };
    expectParked();
    // Sized and coloured from the brush: the line as wide as the disc, the markers at 0.8 of a radius.
    EXPECT_FLOAT_EQ(line->startWidth, 20);
    EXPECT_EQ(line->startColor, c.paintColor);
    EXPECT_EQ(start->transform().localScale(), Vec3::One() * 8.0f);
    EXPECT_EQ(start->GetComponent<SpriteRenderer>()->color, c.paintColor);
    EXPECT_EQ(start->GetComponent<SpriteRenderer>()->image, "ring.svg");
    // The model is inactive, yet its copies have to be switched on, or the markers would never be
    // seen.
    EXPECT_TRUE(start->activeInHierarchy());

    test::TestInput in(tw);
    in.PressAt(AimAt(c, 100, 200));
    in.DragTo(AimAt(c, 300, 50), 3);
    // Offsets from the canvas's centre: pixel (100, 200) of 400 x 300 over 8 x 6 units.
    const Vec3 p0 = c.PixelToWorld(100, 200), p1 = c.PixelToWorld(300, 50);
    EXPECT_NEAR(p0.x, -2, 1e-4);
    EXPECT_NEAR(p0.y, 1, 1e-4);
    // The pointer was aimed at pixel centres, but the preview must match PixelToWorld of the whole
    // pixel, so these equalities also show that the hit was reduced to its pixel first.
    EXPECT_EQ(line->GetPosition(0), p0);
    EXPECT_EQ(start->transform().localPosition(), p0);
    EXPECT_EQ(line->GetPosition(1), p1);
    EXPECT_EQ(end->transform().localPosition(), p1);
    in.Release();
    expectParked();
    c.SetBrushSize(30);
    // Changing the size later must resize the preview as well: the line is 2 x 30 = 60 wide and
    // the markers 0.8 x 30 = 24.
    EXPECT_FLOAT_EQ(line->endWidth, 60);
    EXPECT_EQ(end->transform().localScale(), Vec3::One() * 24.0f);
}

// --- measurement and export ---

TEST_F(PaintTest, TheMeasureRunsFromMinus100Through0ToPlus100) {
    Image half(40, 20, {50, 60, 70, 255});
    // The upper ten of twenty rows become transparent, 400 of 800 pixels, for a measure of exactly
    // 0.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) half.Set(x, y, {50, 60, 70, 0});
    Parts halfPicture;
    halfPicture.picture = renderer->CreateTexture(half);
    struct Case {
        const char* name;
        Parts parts;
        bool startTransparent;
        float measure;
    };
    const std::vector<Case> cases = {
        {"opaque", {}, false, -100}, {"half", halfPicture, false, 0}, {"transparent", {}, true, 100}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TessorMasking& c =
            Canvas([&](TessorMasking& t) { t.isInitialAlphaZero = k.startTransparent; }, k.parts);
        std::vector<float> heard;
        c.OnPrecentageAlphaChange().Subscribe([&](float p) { heard.push_back(p); });
        // Stamps far off the canvas leave the pixels alone, so the thirtieth raises the measure of
        // the starting state and nothing else.
        for (int i = 0; i < 30; ++i) c.DrawCircle(-1000, -1000);  // changes nothing, still counts
        ASSERT_EQ(heard.size(), 1u);
        // Exact equality, here and with the full scan, so the measure taken from the tracked count
        // must give the very same float.
        EXPECT_EQ(heard[0], k.measure);
        EXPECT_EQ(heard[0], ScannedMeasure(c.pixels()));
    }
}

// The countdown starts at 30 and drops by one a stamp. At the thirtieth the event is raised and
// the countdown returns to 30, so 29 stamps leave 1 and 60 raise twice. It starts over in the same
// way with nobody subscribed.
TEST_F(PaintTest, EveryThirtiethStampRaisesTheMeasure) {
    struct Case {
        int stamps;
        bool subscribed;
        size_t raises;
        int countdown;
    };
    for (const Case k :
         {Case{29, true, 0, 1}, Case{30, true, 1, 30}, Case{60, true, 2, 30}, Case{30, false, 0, 30}}) {
        SCOPED_TRACE(k.stamps);
        TessorMasking& c = Canvas();
        size_t raises = 0;
        if (k.subscribed) c.OnPrecentageAlphaChange().Subscribe([&](float) { ++raises; });
        for (int i = 0; i < k.stamps; ++i) c.DrawCircle(10 * i % 400, 5 * i % 300);
        EXPECT_EQ(raises, k.raises);
        EXPECT_EQ(c.checkAlphaValue(), k.countdown);
    }
    // Neither rebuilding nor clearing resets the count; erasing does not advance it.
    TessorMasking& c = Canvas();
    size_t raises = 0;
    c.OnPrecentageAlphaChange().Subscribe([&](float) { ++raises; });
    // Twenty stamps before the rebuild and ten after it make exactly 30. Had InitializeEverything
    // or ClearImage started the count again, the ten would not be enough and nothing would be
    // raised.
    for (int i = 0; i < 20; ++i) c.DrawCircle(i, i);
    c.InitializeEverything();
    c.ClearImage();
    for (int i = 0; i < 20; ++i) c.EraseWithImage(i, i);
    for (int i = 0; i < 10; ++i) c.DrawCircle(i, i);
    EXPECT_EQ(raises, 1u);
}

// Runs 600 random operations with and without a picture, and after each one compares the running
// count of transparent pixels with a full scan. The fixed seed makes the sequence of random
// numbers repeatable.
TEST_F(PaintTest, TheTrackedCountMatchesAFullScanAfterAnySequenceOfWrites) {
    WritePng("brush/probe.png", ShearProbeBrush());
    Parts p;
    p.picture = Picture(120, 90);
    for (bool withPicture : {false, true}) {
        SCOPED_TRACE(withPicture);
        TessorMasking& c = Canvas(
            [](TessorMasking& t) {
                t.customBrushes = {"brush/probe.png"};
                t.drawMode = DrawMode::CustomBrush;
                t.brushAlphaStrength = 0.5f;
                t.overrideWidth = 120;
                t.overrideHeight = 90;
            },
            withPicture ? p : Parts{});
        std::mt19937 rng(11);
        // Gives values from -20 up to range + 19, so strokes and stamps also start, end or lie
        // wholly outside the canvas.
        auto coord = [&](int range) {
            return static_cast<int>(rng() % static_cast<unsigned>(range + 40)) - 20;
        };
        // 0 and 255 are the values that clear and restore; 128 and 1 stand between them, where a
        // written alpha is neither fully transparent nor opaque.
        const uint8_t alphas[] = {0, 255, 128, 1};
        for (int step = 0; step < 600; ++step) {
            c.SetPaintColor({static_cast<uint8_t>(rng()), 3, 4, alphas[rng() % 4]});
            const int op = static_cast<int>(rng() % 13);
            switch (op) {
                case 0:
                    c.DrawCircle(coord(120), coord(90));
                    break;
                case 1:
                    c.DrawCustomBrush(coord(120), coord(90));
                    break;
                case 2:
                    c.EraseWithImage(coord(120), coord(90));
                    break;
                case 3:
                    c.DrawLine(coord(120), coord(90), coord(120), coord(90));
                    break;
                case 4:
                    c.DrawLineWithBrush({float(coord(120)), float(coord(90))},
                                        {float(coord(120)), float(coord(90))});
                    break;
                case 5:
                    c.EraseWithImageLine({float(coord(120)), float(coord(90))},
                                         {float(coord(120)), float(coord(90))});
                    break;
                case 6:
                    c.DrawPoint(coord(120), coord(90));
                    break;
                case 7:
                    // This form takes a single index. The canvas has 120 x 90 x 4 = 43200 bytes,
                    // and the values run from -4 to 43203, so both ends are overstepped by a
                    // little.
                    c.DrawPoint(static_cast<int>(rng() % (120 * 90 * 4 + 8)) - 4);
                    break;
                case 8:
                    c.SetBrushSize(static_cast<int>(rng() % 30));
                    break;
                case 9:
                    // The whole-canvas operations run once in eight times, or once in sixteen for
                    // the rebuild, with a plain disc otherwise. Run more often, they would keep
                    // wiping out the mixed state that the test wants to build up.
                    rng() % 8 ? c.DrawCircle(coord(120), coord(90)) : c.ClearImage();
                    break;
                case 10:
                    rng() % 8 ? c.DrawCircle(coord(120), coord(90)) : c.ClearImageWithAlphaZero();
                    break;
                case 11:
                    rng() % 8 ? c.DrawCircle(coord(120), coord(90)) : c.ClearImageWithImage();
                    break;
                case 12:
                    rng() % 16 ? c.DrawCircle(coord(120), coord(90)) : c.InitializeEverything();
                    break;
            }
            // Checked after every step, so that a failure names the operation that broke the count
            // and not a later one.
            ASSERT_EQ(c.pixels().zeroAlphaCount(), c.pixels().ScanZeroAlpha())
                << "step " << step << " op " << op;
        }
        EXPECT_EQ(c.CurrentMeasure(), ScannedMeasure(c.pixels()));
    }
}

TEST_F(PaintTest, TheCanvasCopyHasTheBuffersSizeAndBytesWhateverTheScaler) {
    // A small screen keeps the buffers modest: at scaler 2 the canvas is 640 x 360 and at 0.5 it
    // is 160 x 90.
    Camera::SetScreen(tw.world(), {320, 180});
    for (float scaler : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(scaler);
        TessorMasking& c = Canvas([&](TessorMasking& t) {
            t.overrideResolution = false;
            t.resolutionScaler = scaler;
        });
        EXPECT_EQ(c.texWidth(), static_cast<int>(320 * scaler));
        // The end point is one past the last pixel in both directions, so the line also has to be
        // clipped at the far corner.
        c.DrawLine(0, 0, c.texWidth(), c.texHeight());
        const TexturePtr copy = c.GetCanvasAsTexture();
        ASSERT_NE(copy, nullptr);
        // The caller gets a texture of its own, and painting on the canvas goes on in the other
        // one.
        EXPECT_NE(copy, c.drawingTexture());
        EXPECT_EQ(copy->size(), (PixelSize{c.texWidth(), c.texHeight()}));
        EXPECT_EQ(BottomUp(*copy), c.pixels().Bytes());
    }
}

TEST_F(PaintTest, TheScreenshotCoversTheCanvasOnScreen) {
    TessorMasking& c = Canvas();
    const TexturePtr shot = c.GetScreenshot();
    ASSERT_NE(shot, nullptr);
    // 8 x 6 world units at 72 pixels a unit.
    EXPECT_NEAR(shot->width(), 576, 1);
    EXPECT_NEAR(shot->height(), 432, 1);
}

TEST_F(PaintTest, PaintingAllocatesNothing) {
    WritePng("brush/probe.png", ShearProbeBrush());
    Parts p;
    p.picture = Picture(256, 192);
    TessorMasking& c = Canvas(
        [](TessorMasking& t) {
            t.customBrushes = {"brush/probe.png"};
            t.drawMode = DrawMode::CustomBrush;
        },
        p);
    float last = 0;
    // With a subscriber the measure is worked out and raised during the loop too, so that path is
    // covered by the allocation count.
    c.OnPrecentageAlphaChange().Subscribe([&](float v) { last = v; });
    test::TestInput in(tw);
    in.PressAt(AimAt(c, 20, 20));
    in.DragTo(AimAt(c, 60, 40), 2);  // the mouse is held and moving: Update paints again
    c.SetDrawModeBrush();
    c.DrawCircle(5, 5);  // the disc runs are built for this size before counting
    // The count is cleared before the flag is raised, and everything built on first use has been
    // built by then, so what is counted belongs to the loop.
    g_allocations = 0;
    g_countAllocations = true;
    for (int i = 0; i < 40; ++i) {
        // Alternating between 0 and 255 makes the discs take both the clearing and the restoring
        // path within the counted stretch.
        c.SetPaintColor({0, 0, 0, static_cast<uint8_t>(i % 2 ? 255 : 0)});
        c.DrawCircle(i * 5, i * 3);
        c.DrawLine(0, i, 255, 191 - i);
        c.DrawCustomBrush(i * 6, i * 4);
        c.DrawLineWithBrush({0, 0}, {static_cast<float>(i), 100});
        c.EraseWithImage(i, 2 * i);
        c.EraseWithImageLine({0, 0}, {100, static_cast<float>(i)});
        c.DrawShapeLinePreview(i, i);
        c.Update();
        c.UpdateTexture();
    }
    // Switched off before the checks, since the test framework may allocate while it handles them.
    g_countAllocations = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_NE(last, 0);
}

// The demo scene as the headless app runs it: a mouse scratches the foil (brush, then star
// stamps), two fingers paint the soup back, and the frame after is photographed. The picture goes
// to $WS_PAINT_SHOT, or /tmp/paint_demo_strokes.png.
// The paint demo scene on the headless backend, played through the pointer.
struct DemoRun {
    // Starts the headless backend on the world, then takes the input source and loads the scene
    // from the assets folder. The shots are handed over before the start, as pairs of a time in
    // seconds and a file name.
    explicit DemoRun(std::vector<std::pair<double, std::string>> shots = {}) {
        DisplayOptions options;
        options.headless = true;
        options.assetsDir = WS_ASSETS_DIR;
        options.dataDir = tw.dataDir();
        for (auto& [at, file] : shots) options.screenshotsAt.push_back({at, file});
        std::string error;
        backend = test::StartSdlHeadless(tw.world(), options, &error);
        EXPECT_NE(backend, nullptr) << error;
        input = &InputState::Install(tw.world()).source();
        tw->scenes().SetLoader(std::make_unique<SceneFiles>(WS_ASSETS_DIR));
        EXPECT_EQ(tw->scenes().LoadNow("PaintDemo"), "");
    }
    void Frame() { test::RunFrame(*backend, tw.world()); }
    Vec2 Screen(Vec2 world) { return Camera::MainView(tw.world()).WorldToScreen(Vec3(world)).xy(); }
    // Presses and releases at the middle of the button, with a frame after each, so that the
    // interface sees the two as separate events. It returns void because ASSERT_TRUE needs that in
    // order to leave the function early.
    void Click(const char* button) {
        Rect r;
        ASSERT_TRUE(ui::UiSystem::Find(tw.world())->ScreenRectOf(*tw->Find(button), r)) << button;
        const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
        input->Push(RawInput::Mouse(RawInput::Kind::Down, centre));
        Frame();
        input->Push(RawInput::Mouse(RawInput::Kind::Up, centre));
        Frame();
    }
    // A mouse stroke through the points, 12 world units a frame.
    void Stroke(std::vector<Vec2> points) {
        // The first point is read without a check, so the list must not be empty. The press gets a
        // frame of its own before the movement starts.
        input->Push(RawInput::Mouse(RawInput::Kind::Down, Screen(points[0])));
        Frame();
        for (size_t i = 1; i < points.size(); ++i) {
            const Vec2 a = points[i - 1], b = points[i];
            // At least one step, so that a segment shorter than 12 units still sends a move. A
            // segment of 400 units gives 400 / 12 = 33 steps.
            const int steps = std::max(1, static_cast<int>(Vec2::Distance(a, b) / 12));
            for (int k = 1; k <= steps; ++k) {
                // Each position is worked out from the start of the segment, not from the previous
                // step, so errors do not add up and the last step lands on the end point.
                input->Push(RawInput::Mouse(RawInput::Kind::Move, Screen(a + (b - a) * (static_cast<float>(k) / steps))));
                Frame();
            }
        }
        input->Push(RawInput::Mouse(RawInput::Kind::Up, Screen(points.back())));
        Frame();
    }
    TessorMasking& Canvas(const char* name) { return *tw->Find(name)->GetComponent<TessorMasking>(); }
    const std::string& Readout(const char* name) { return tw->Find(name)->GetComponentInChildren<ui::Text>()->text; }

    // Declared first and so destroyed last: the backend runs on this world and goes before it.
    test::TestWorld tw;
    std::unique_ptr<HeadlessBackend> backend;
    InputSource* input = nullptr;
};

TEST(PaintDemoTest, MouseAndTouchStrokesShowInTheHeadlessScreenshot) {
    // An environment variable that is set but empty counts as not set, so the default path is used
    // in both cases.
    const char* keep = std::getenv("WS_PAINT_SHOT");
    const std::string shot = keep && *keep ? keep : "/tmp/paint_demo_strokes.png";
    // A picture left from an earlier run would satisfy the check that the file exists, so it is
    // removed first.
    std::filesystem::remove(shot);
    DemoRun run({{5.0, shot}});
    run.Frame();
    auto* scratch = run.tw->Find("Scratch card")->GetComponent<TessorMasking>();
    auto* reveal = run.tw->Find("Reveal picture")->GetComponent<TessorMasking>();
    auto* scratchText = run.tw->Find("Scratch readout")->GetComponentInChildren<ui::Text>();
    auto* revealText = run.tw->Find("Reveal readout")->GetComponentInChildren<ui::Text>();
    ASSERT_TRUE(scratch && reveal && scratchText && revealText);
    EXPECT_EQ(scratchText->text, "Scratch card: nothing scratched off yet");
    EXPECT_EQ(revealText->text, "Soup: nothing painted back in yet");

    // Two fingers sweep the soup bowl back in with the large brush.
    run.Click("Large button");
    // The three heights at which each finger crosses the bowl, one for each pass. The first finger
    // starts at 110 and the second at -60.
    const float rows[2][3] = {{110, 50, -10}, {-60, -110, 80}};
    for (int finger = 0; finger < 2; ++finger)
        run.input->Push(RawInput::Touch(RawInput::Kind::Down, finger, run.Screen({110, rows[finger][0]})));
    run.Frame();
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 0; k <= 30; ++k) {
            // Even passes go from x 110 to 480 and odd ones back again, so a finger never has to
            // lift or jump sideways between passes.
            const float t = static_cast<float>(k) / 30, x = pass % 2 ? 480 - 370 * t : 110 + 370 * t;
            for (int finger = 0; finger < 2; ++finger) {
                // On the last step of the first two passes the finger moves to the height of the
                // next row, which is where the next pass begins. The last pass has no next row, so
                // the index stays in range.
                const float y = rows[finger][pass] +
                                (k == 30 && pass < 2 ? (rows[finger][pass + 1] - rows[finger][pass]) : 0);
                run.input->Push(RawInput::Touch(RawInput::Kind::Move, finger, run.Screen({x, y})));
            }
            run.Frame();
        }
    }
    for (int finger = 0; finger < 2; ++finger)
        run.input->Push(RawInput::Touch(RawInput::Kind::Up, finger, run.Screen({480, rows[finger][2]})));
    run.Frame();
    EXPECT_TRUE(reveal->enableTouch);

    // The mouse scratches a zigzag with the medium brush, then a row of stars.
    run.Click("Medium button");
    run.Stroke({{-500, 130}, {-420, 30}, {-340, 130}, {-260, 30}, {-180, 130}, {-100, 30}});
    run.Click("Stamp button");
    EXPECT_EQ(scratch->drawMode, DrawMode::CustomBrush);
    run.Stroke({{-500, -110}, {-100, -110}});
    run.Stroke({{-480, -150}, {-300, -40}});
    EXPECT_FALSE(scratch->enableTouch);

    while (run.tw->time().time < 5.2) run.Frame();
    // The loop above runs on to 5.2 s, past the time of 5.0 s at which the shot is due, so it must
    // have been written by now, and just once.
    EXPECT_EQ(run.backend->screenshotsWritten(), 1);
    EXPECT_TRUE(std::filesystem::exists(shot));
    for (const LogLine& line : run.tw.log().lines) EXPECT_NE(line.level, LogLevel::Error) << line.text;

    // Both canvases changed, and their read-outs say so from the measure they raised.
    EXPECT_GT(scratch->CurrentMeasure(), -85);
    EXPECT_LT(reveal->CurrentMeasure(), 40);
    EXPECT_NE(scratchText->text.find("% scratched off"), std::string::npos) << scratchText->text;
    EXPECT_NE(revealText->text.find("% painted back in"), std::string::npos) << revealText->text;
    EXPECT_EQ(reveal->pixels().zeroAlphaCount(), reveal->pixels().ScanZeroAlpha());
    EXPECT_EQ(scratch->pixels().zeroAlphaCount(), scratch->pixels().ScanZeroAlpha());
}

TEST(PaintReadoutTest, TheReadoutSaysInWordsHowFarThePlayerIs) {
    PaintReadout scratch, soup;
    scratch.caption = "Scratch card";
    scratch.done = "scratched off";
    soup.caption = "Soup";
    soup.done = "painted back in";
    soup.countsPainted = true;  // what is opaque again
    // The card's share is (measure + 100) / 2, so 37.5 gives 68.75 and is shown as 69. The soup
    // counts the other way, (100 - measure) / 2. The two ends have wordings of their own in place
    // of 0% and 100%.
    const struct {
        const PaintReadout* readout;
        float measure;
        const char* says;
    } cases[] = {
        {&scratch, -100, "Scratch card: nothing scratched off yet"},
        {&scratch, 37.5f, "Scratch card: 69% scratched off"},
        {&scratch, 100, "Scratch card: all scratched off!"},
        {&soup, 100, "Soup: nothing painted back in yet"},
        {&soup, 0, "Soup: 50% painted back in"},
        {&soup, -100, "Soup: all painted back in!"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.readout->Format(c.measure), c.says);
}

// A straight line on one canvas, Clear, then one on the other: each canvas keeps only its own
// lines, and the release over one never finishes a line on the other.
TEST(PaintDemoTest, EachCanvasKeepsItsOwnLines) {
    DemoRun run;
    run.Frame();
    TessorMasking& scratch = run.Canvas("Scratch card");
    TessorMasking& reveal = run.Canvas("Reveal picture");
    run.Click("Line button");
    ASSERT_EQ(scratch.drawMode, DrawMode::ShapeLines);
    run.Stroke({{-450, 60}, {-150, 60}});
    EXPECT_GT(scratch.pixels().zeroAlphaCount(), 0) << "the line scratched the card";
    // The reveal canvas starts wholly transparent, so its count of transparent pixels equals its
    // number of pixels until something is painted on it.
    const int64_t revealBefore = reveal.pixels().zeroAlphaCount();
    EXPECT_EQ(revealBefore, reveal.pixels().pixelCount()) << "the other canvas is untouched";

    run.Click("Clear button");
    // Clearing brings the card back to no transparent pixels at all, so any trace of the first
    // line would show up in the last check.
    ASSERT_EQ(scratch.pixels().zeroAlphaCount(), 0);
    run.Stroke({{150, -60}, {450, -60}});
    EXPECT_LT(reveal.pixels().zeroAlphaCount(), revealBefore) << "the line painted the soup back in";
    EXPECT_EQ(scratch.pixels().zeroAlphaCount(), 0) << "the old line does not come back on the cleared card";
}

TEST(PaintDemoTest, TheChosenToolAndSizeAreLitAndSaidInWords) {
    DemoRun run;
    run.Frame();
    auto color = [&](const char* button) { return run.tw->Find(button)->GetComponent<ui::Image>()->color; };
    // The tool and the size are two separate choices: one button of each group is lit from the
    // start, and picking a new one has to dim the old one in the same group.
    EXPECT_EQ(run.Readout("Tool readout"), "Tool: Brush, medium size");
    EXPECT_EQ(color("Brush button"), PaintToolbar::kLit);
    EXPECT_EQ(color("Medium button"), PaintToolbar::kLit);
    EXPECT_EQ(color("Line button"), PaintToolbar::kDimmed);
    run.Click("Stamp button");
    run.Click("Large button");
    EXPECT_EQ(run.Readout("Tool readout"), "Tool: Star stamps, large size");
    EXPECT_EQ(color("Stamp button"), PaintToolbar::kLit);
    EXPECT_EQ(color("Brush button"), PaintToolbar::kDimmed);
    EXPECT_EQ(color("Large button"), PaintToolbar::kLit);
    EXPECT_EQ(color("Medium button"), PaintToolbar::kDimmed);
}

// The sketch behind the reveal canvas comes out the same every time it is drawn; dashed strokes
// once flooded most of it with their colour at random.
TEST(PaintDemoTest, TheRevealSketchRasterisesTheSameEveryTime) {
    const std::filesystem::path sprites = std::filesystem::path(WS_ASSETS_DIR) / "sprites";
    // Opened as binary so that the bytes reach the decoder unchanged on every platform. The span
    // below only refers to this string, which therefore has to live as long as the decoding goes
    // on.
    std::ifstream in(sprites / "paint" / "reveal_sketch.svg", std::ios::binary);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SdlImageCodec codec;
    Image first;
    std::string error;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(svg.data()), svg.size());
    ASSERT_TRUE(codec.Decode(bytes, ImageFormat::Svg, {480, 360}, first, &error)) << error;
    int stroke = 0;
    // Counts the pixels that have exactly this one colour. At 480 x 360 the limit is 17280 of
    // 172800 pixels, far more than thin lines need and far less than a filled area would take.
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) stroke += first.At(x, y) == Rgba8{0xe9, 0xc9, 0x9a, 255};
    EXPECT_LT(stroke, first.width * first.height / 10) << "pencil lines, not a block";
    // Each round decodes into a new Image, so nothing is left over from the round before, and
    // every byte is compared with the first result.
    for (int i = 0; i < 20; ++i) {
        Image again;
        ASSERT_TRUE(codec.Decode(bytes, ImageFormat::Svg, {480, 360}, again, &error));
        ASSERT_EQ(again.rgba, first.rgba) << "drawing " << i;
    }
}

}  // namespace
}  // namespace ws
