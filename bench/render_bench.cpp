// The render path against bare SDL: sprites per frame in the software renderer, the first frame
// after start, and SVG rasterisation with a cold and a warm cache.
//
// Sprites are 64x64 blended pictures drawn at 64x64 pixels on a 1280x720 offscreen target, laid
// out on a grid so every one is visible. BM_Sprites_DrawPathVsRaw runs our frame and the bare
// RenderCopy loop in one loop (bench/paired.h); goal: ratio (ours / raw) at most 1.25, i.e. the
// draw path at least 0.8x the raw speed.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "platform/engine/world.h"
#include "platform/headless/headless_backend.h"
#include "platform/render/image_library.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/sdl/render_setup.h"
#include "platform/sdl/sdl_image_codec.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/software_blit.h"

namespace ws {
namespace {

constexpr PixelSize kOutput{1280, 720};

// A scratch assets folder with one picture, removed at exit.
struct Scratch {
    std::filesystem::path root;
    Scratch() {
        root = std::filesystem::temp_directory_path() / ("ws-render-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "assets" / "sprites");
        // A carrot-like picture with strokes and curves, so rasterising costs what art costs.
        std::ofstream(root / "assets" / "sprites" / "food.svg")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">"
               "<g stroke=\"#4a2f27\" stroke-width=\"6\" stroke-linejoin=\"round\">"
               "<path d=\"M40 128 Q60 40 128 36 Q200 40 220 128 Q200 216 128 220 Q60 216 40 128 Z\" fill=\"#f08a24\"/>"
               "<path d=\"M90 60 Q128 20 166 60 Q150 90 128 80 Q106 90 90 60 Z\" fill=\"#6ab04c\"/></g>"
               "<path d=\"M70 110 Q128 90 186 110\" stroke=\"#f7b267\" stroke-width=\"8\" fill=\"none\"/>"
               "<circle cx=\"100\" cy=\"150\" r=\"10\" fill=\"#c0392b\"/></svg>";
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path assets() const { return root / "assets"; }
};
Scratch& TheScratch() {
    static Scratch s;
    return s;
}

Vec2 GridPixel(int i) {
    const int perRow = (kOutput.width - 64) / 16;
    return {static_cast<float>((i % perRow) * 16), static_cast<float>(((i / perRow) * 16) % (kOutput.height - 64))};
}

// The picture both paths draw: food.svg rasterised at 64x64, as a sprite of that size gets it.
Image Food64() {
    ImageLibraryOptions o;
    o.assetsRoot = TheScratch().assets();
    ImageLibrary images(o, std::make_shared<SdlImageCodec>(), nullptr);
    Image img;
    images.LoadImage("food.svg", {64, 64}, img);
    return img;
}

// The draw path sorts its sprites (order = i % 7); the raw loops blit in that same sequence so
// both touch the target in the same pattern.
std::vector<int> DrawSequence(int n) {
    std::vector<int> seq;
    for (int order = 0; order < 7; ++order)
        for (int i = order; i < n; i += 7) seq.push_back(i);
    return seq;
}

// Bare SDL: the picture as one static texture, blitted in the draw path's order.
struct RawSprites {
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    std::vector<int> sequence;
    RawSprites(SdlRenderer& r, int n) : renderer(r.sdl()), sequence(DrawSequence(n)) {
        const Image img = Food64();
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 64, 64);
        SDL_UpdateTexture(texture, nullptr, img.rgba.data(), 64 * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);  // as sprite textures are
    }
    ~RawSprites() { SDL_DestroyTexture(texture); }
    void Frame(bool rotated) {
        SDL_SetRenderDrawColor(renderer, 246, 231, 201, 255);
        SDL_RenderClear(renderer);
        for (int i : sequence) {
            const Vec2 p = GridPixel(i);
            const SDL_Rect dst{static_cast<int>(p.x), static_cast<int>(p.y), 64, 64};
            if (rotated) SDL_RenderCopyEx(renderer, texture, nullptr, &dst, (i % 90) + 5, nullptr, SDL_FLIP_NONE);
            else SDL_RenderCopy(renderer, texture, nullptr, &dst);
        }
        SDL_RenderFlush(renderer);
    }
};

// The whole world pass: collect, sort, cull, build vertices, batch through SDL_RenderGeometry.
struct SpriteWorld {
    World world;
    std::shared_ptr<SdlRenderer> renderer = MakeOffscreenRenderer(kOutput, nullptr);
    RenderSystem* system = nullptr;
    SpriteWorld(int n, bool rotated) {
        DisplayOptions options;
        options.assetsDir = TheScratch().assets();
        system = &InstallRenderLayer(world, SdlRenderParts(renderer), options);
        const View view = View::Of(world, kOutput);
        const float unit = 64 / view.PixelsPerUnit();
        for (int i = 0; i < n; ++i) {
            GameObject& o = world.CreateObject("s" + std::to_string(i));
            auto& s = o.AddComponent<SpriteRenderer>();
            s.image = "food.svg";  // rasterised at 64x64, the raw loop's picture
            s.width = unit;
            s.height = unit;
            s.order = i % 7;  // something to sort
            const Vec2 p = GridPixel(i) + Vec2{32, 32};
            o.transform().SetPosition(Vec3(view.PixelToWorld(p), 0));
            if (rotated) o.transform().SetLocalEulerAngles({0, 0, static_cast<float>(i % 90) + 5});
        }
        system->RenderNow(world);  // textures made before timing
    }
    void Frame() {
        system->RenderNow(world);
        SDL_RenderFlush(renderer->sdl());
    }
};

// Ours against bare SDL in one loop, on one target (ratio: our frame time over the raw one).
void DrawPathVsRaw(benchmark::State& state, bool rotated) {
    const int n = static_cast<int>(state.range(0));
    SpriteWorld ours(n, rotated);
    RawSprites raw(*ours.renderer, n);
    bench::RunPair(state, "ours", "raw", 1, [&] { ours.Frame(); }, [&] { raw.Frame(rotated); });
    state.counters["batches"] = ours.system->stats().batches;
    state.counters["sprites"] = n;
}
void BM_Sprites_DrawPathVsRaw(benchmark::State& state) { DrawPathVsRaw(state, false); }
void BM_Sprites_DrawPathVsRawRotated(benchmark::State& state) { DrawPathVsRaw(state, true); }
BENCHMARK(BM_Sprites_DrawPathVsRaw)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites_DrawPathVsRawRotated)->Arg(500)->Unit(benchmark::kMillisecond);

// Start-up to the first drawn frame: bare SDL (an offscreen renderer, one clear, one read) against
// the headless backend with 40 sprites of one SVG, warm disk cache (a second start).
void BM_FirstFrame_BareSdl(benchmark::State& state) {
    for (auto _ : state) {
        auto r = MakeOffscreenRenderer(kOutput, nullptr);
        r->Clear({0, 0, 0, 1});
        Image shot;
        r->ReadPixels({0, 0, 1, 1}, shot);
        benchmark::DoNotOptimize(shot.rgba.data());
    }
}
BENCHMARK(BM_FirstFrame_BareSdl)->Unit(benchmark::kMillisecond);

void FirstFrame(benchmark::State& state, bool warm) {
    const std::filesystem::path dataDir = TheScratch().root / (warm ? "data-warm" : "data-cold");
    auto startOnce = [&] {
        World world;
        DisplayOptions options;
        options.headless = true;
        options.assetsDir = TheScratch().assets();
        options.dataDir = dataDir;
        auto backend = HeadlessBackend::Create(options, *SdlHeadlessParts(options, nullptr), nullptr);
        backend->Attach(world, nullptr);
        for (int i = 0; i < 40; ++i) {
            GameObject& o = world.CreateObject("food");
            auto& s = o.AddComponent<SpriteRenderer>();
            s.image = "food.svg";
            s.width = 1 + (i % 4) * 0.5f;  // four raster sizes
            o.transform().SetPosition({-8 + (i % 10) * 1.7f, -4 + (i / 10) * 2.5f, 0});
        }
        world.Frame(backend->FrameSeconds());
        world.FindSystem<RenderSystem>()->RenderNow(world);
        Image shot;
        backend->renderer()->ReadPixels({0, 0, 1, 1}, shot);
    };
    if (warm) startOnce();  // fills the disk cache
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            std::error_code ec;
            std::filesystem::remove_all(dataDir, ec);
            state.ResumeTiming();
        }
        startOnce();
    }
}
void BM_FirstFrame_Headless40SpritesWarmCache(benchmark::State& state) { FirstFrame(state, true); }
void BM_FirstFrame_Headless40SpritesColdCache(benchmark::State& state) { FirstFrame(state, false); }
BENCHMARK(BM_FirstFrame_Headless40SpritesWarmCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame_Headless40SpritesColdCache)->Unit(benchmark::kMillisecond);

// One 256x256 SVG: rasterised (cold), from the disk cache (warm run), from memory (warm frame).
enum class Cache { Cold, Disk, Memory };
void Raster(benchmark::State& state, Cache cache) {
    auto renderer = MakeOffscreenRenderer(kOutput, nullptr);
    auto codec = std::make_shared<SdlImageCodec>();
    ImageLibraryOptions o;
    o.assetsRoot = TheScratch().assets();
    if (cache == Cache::Disk) o.cacheDir = TheScratch().root / "raster-bench";
    ImageLibrary warmup(o, codec, nullptr);
    warmup.Texture(*renderer, "food.svg", {256, 256});
    ImageLibrary shared(o, codec, nullptr);
    for (auto _ : state) {
        if (cache == Cache::Memory) {
            benchmark::DoNotOptimize(shared.Texture(*renderer, "food.svg", {256, 256}));
        } else {
            ImageLibrary fresh(o, codec, nullptr);
            benchmark::DoNotOptimize(fresh.Texture(*renderer, "food.svg", {256, 256}));
        }
    }
}
void BM_Svg256_Cold(benchmark::State& state) { Raster(state, Cache::Cold); }
void BM_Svg256_WarmDisk(benchmark::State& state) { Raster(state, Cache::Disk); }
void BM_Svg256_WarmMemory(benchmark::State& state) { Raster(state, Cache::Memory); }
BENCHMARK(BM_Svg256_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Svg256_WarmDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Svg256_WarmMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// The software renderer's own path for quads that are turned or scaled, on its own: a 512x512
// picture with soft edges and clear gaps (as art has) drawn turned and enlarged over most of a
// 1280x720 target; the figure is the time per covered pixel.
void BM_BlitQuad(benchmark::State& state) {
    const bool turned = state.range(0) != 0;
    std::vector<uint32_t> target(1280 * 720, 0xff336699u), picture(512 * 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const float dx = x - 256.0f, dy = y - 256.0f, r = std::sqrt(dx * dx + dy * dy);
            const uint32_t a = r > 250 ? 0 : (((x / 32 + y / 32) & 1) ? 255 : static_cast<uint32_t>(255 - r));
            picture[static_cast<size_t>(y) * 512 + x] = a << 24 | 0x00c08040u;
        }
    const BlitTarget to{target.data(), 1280, 720, 1280 * 4};
    const BlitSource from{picture.data(), 512, 512, 512 * 4};
    const float side = 700, angle = turned ? 0.4f : 0.0f;
    const Vec2 c{640, 360}, ux{std::cos(angle) * side / 2, std::sin(angle) * side / 2}, uy{-ux.y, ux.x};
    const Rgba8 white;
    const Vertex quad[4] = {{c - ux - uy, white, {0, 0}}, {c + ux - uy, white, {1, 0}}, {c + ux + uy, white, {1, 1}},
                            {c - ux + uy, white, {0, 1}}};
    for (auto _ : state) {
        BlitQuad(to, {0, 0, 1280, 720}, from, quad, BlendMode::Blend);
        benchmark::DoNotOptimize(target.data());
    }
    state.counters["ns_per_pixel"] = benchmark::Counter(side * side * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlitQuad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ws
