// The paint canvas's speed goals, each measured as a pair run side by side (bench/paired.h).
//
//   ratio             what it compares                                       goal
//   disc/naive        disc stamp r 24 by row spans, counted, vs the plain      <= 0.33
//                     cell-by-cell stamp
//   disc/nested       the same against a plain nested loop over the square     (a fairer baseline)
//   tracked/bare      the same stamp with the zero-alpha count vs without     <= 2.0
//   scan30/stamp      a full alpha scan spread over 30 stamps vs one stamp    (what the count saves)
//   scan/read         the full zero-alpha scan vs a raw read of the buffer    <= 1.3
//   upload/memcpy     a full upload of the canvas vs a memcpy of its bytes    <= 1.3
// and the CPU time of a frame in which the mouse swipes across a 1024 x 768 canvas (< 1 ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "bench/paired.h"
#include "game/paint/alpha_measure.h"
#include "game/paint/canvas_pixels.h"
#include "game/paint/paint_stamps.h"
#include "game/paint/tessor_masking.h"
#include "platform/engine/camera.h"
#include "platform/engine/input/input_state.h"
#include "platform/engine/world.h"
#include "platform/render/mesh_collider.h"
#include "platform/render/mesh_quad.h"
#include "platform/render/raw_texture.h"
#include "platform/render/recording_renderer.h"

namespace ws {
namespace {

using bench::RunPair;

// --- plain references: what the canvas would do without its row spans and counts ---

// The canvas as a plain bottom-up byte array, the cell-by-cell disc of the pixel model (one loop
// over the square's cells, a division a cell), and the same disc as a plain nested loop.
struct PlainCanvas {
    int width, height;
    std::vector<uint8_t> bytes;
    PlainCanvas(int w, int h)
        : width(w), height(h), bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255) {}
    void NestedDisc(int x, int y, int r, uint8_t alpha) {
        const int limit = r * r;
        for (int dy = -r; dy < r; ++dy) {
            const int py = y + dy;
            if (py < 0 || py >= height) continue;
            for (int dx = -r; dx < r; ++dx) {
                const int px = x + dx;
                if (dx * dx + dy * dy > limit || px < 0 || px >= width) continue;
                bytes[static_cast<size_t>(4 * (px + py * width) + 3)] = alpha;
            }
        }
    }
    void Disc(int x, int y, int r, uint8_t alpha) {
        const int side = 2 * r, cells = side * side, limit = r * r;
        for (int c = 0; c < cells; ++c) {
            const int q = c / side, col = c - q * side;
            const int dx = col - r, dy = q - r;
            if (dx * dx + dy * dy > limit) continue;
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            bytes[static_cast<size_t>(4 * (px + py * width) + 3)] = alpha;
        }
    }
};

// The row-span stamp with nothing counted: the stamp's own cost, written as the canvas's is.
void BareSpanDisc(CanvasPixels& canvas, const DiscSpans& disc, int x, int y, uint8_t alpha) {
    const uint32_t a = uint32_t{alpha} << 24;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(0x00ffffff), va = _mm_set1_epi32(static_cast<int>(a));
#endif
    for (const DiscSpans::Span& s : disc.spans()) {
        const int py = y + s.dy;
        if (py < 0 || py >= canvas.height()) continue;
        const int lo = std::max(x + s.dxMin, 0), hi = std::min(x + s.dxMax, canvas.width() - 1);
        uint32_t* row = canvas.Row(py);
        int i = lo;
#if defined(__SSE2__)
        for (; i + 4 <= hi + 1; i += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_or_si128(_mm_and_si128(p, keep), va));
        }
#endif
        for (; i <= hi; ++i) row[i] = (row[i] & ~CanvasPixels::kAlphaMask) | a;
    }
    canvas.MarkChanged(x + disc.minDx(), y + disc.minDy(), x + disc.maxDx(), y + disc.maxDy());
}

// Reads every byte of a buffer once, as fast as plain loads go (32-byte loads where the
// processor has them, as the scan uses): the ceiling a scan can reach.
#if defined(__SSE2__)
__attribute__((target("avx2"))) uint64_t RawReadAvx2(const uint32_t* words, size_t n) {
    __m256i a = _mm256_setzero_si256(), b = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        a = _mm256_add_epi32(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + i)));
        b = _mm256_add_epi32(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + i + 8)));
    }
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi32(a, b));
    uint64_t sum = 0;
    for (uint32_t l : lanes) sum += l;
    for (; i < n; ++i) sum += words[i];
    return sum;
}
#endif

uint64_t RawRead(const uint32_t* words, size_t n) {
#if defined(__SSE2__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return RawReadAvx2(words, n);
    __m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        a = _mm_add_epi32(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i)));
        b = _mm_add_epi32(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i + 4)));
    }
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi32(a, b));
    uint64_t sum = uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
    for (; i < n; ++i) sum += words[i];
    return sum;
#else
    uint64_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += words[i];
    return sum;
#endif
}

uint64_t RawReadCanvas(const CanvasPixels& c) {
    if (c.stride() == static_cast<size_t>(c.width()))
        return RawRead(c.Row(c.height() - 1), static_cast<size_t>(c.pixelCount()));
    uint64_t sum = 0;
    for (int y = 0; y < c.height(); ++y) sum += RawRead(c.Row(y), static_cast<size_t>(c.width()));
    return sum;
}

// The scan as the pixel model writes it: one alpha byte at a time.
int64_t ByteScan(const std::vector<uint8_t>& bytes) {
    int64_t s = 0;
    for (size_t k = 3; k < bytes.size(); k += 4) s += bytes[k] == 0 ? 1 : -1;
    return s;
}

// A canvas that is a quarter transparent, in patches.
void Speckle(CanvasPixels& c) {
    std::mt19937 rng(5);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            c.Row(y)[x] = (rng() % 4 ? 0xff000000u : 0u) | (rng() & 0xffffffu);
    c.Recount();
}

std::vector<std::pair<int, int>> Positions(int w, int h, size_t n) {
    std::mt19937 rng(9);
    std::vector<std::pair<int, int>> p(n);
    // A stroke wanders: each stamp a few pixels from the last, as a swipe puts them.
    int x = w / 2, y = h / 2;
    for (auto& q : p) {
        x = std::clamp(x + static_cast<int>(rng() % 15) - 7, 0, w - 1);
        y = std::clamp(y + static_cast<int>(rng() % 15) - 7, 0, h - 1);
        q = {x, y};
    }
    return p;
}

constexpr int kStampsPerRun = 256;

// --- disc stamps ---

// The row-span stamp against a cell loop: the pixel model's (`nested` false) or a nested one.
void DiscAgainstPlain(benchmark::State& state, bool nested) {
    const int r = static_cast<int>(state.range(0));
    const int w = state.range(1) ? static_cast<int>(state.range(1)) : 1024,
              h = state.range(2) ? static_cast<int>(state.range(2)) : 768;
    CanvasPixels canvas;
    canvas.Allocate(w, h);
    canvas.Fill(0xffffffffu);
    PlainCanvas plain(w, h);
    DiscSpans disc;
    disc.Use(DiscShape::OfRadius(r));
    const auto at = Positions(w, h, 1 << 14);
    size_t i = 0, j = 0;
    RunPair(
        state, "spans", nested ? "nested" : "naive", kStampsPerRun,
        [&] {
            for (int k = 0; k < kStampsPerRun; ++k, i = (i + 1) % at.size())
                StampDisc(canvas, disc, at[i].first, at[i].second, static_cast<uint8_t>(k & 1 ? 0 : 255));
        },
        [&] {
            for (int k = 0; k < kStampsPerRun; ++k, j = (j + 1) % at.size()) {
                const uint8_t alpha = k & 1 ? 0 : 255;
                if (nested) plain.NestedDisc(at[j].first, at[j].second, r, alpha);
                else plain.Disc(at[j].first, at[j].second, r, alpha);
            }
        });
    benchmark::DoNotOptimize(canvas.zeroAlphaCount());
    benchmark::DoNotOptimize(plain.bytes.data());
}
void BM_Disc_SpansCountedVsNaive(benchmark::State& state) { DiscAgainstPlain(state, false); }
void BM_Disc_SpansCountedVsNestedLoop(benchmark::State& state) { DiscAgainstPlain(state, true); }
BENCHMARK(BM_Disc_SpansCountedVsNestedLoop)->Args({24, 0, 0})->Args({8, 0, 0})->Args({64, 0, 0});
BENCHMARK(BM_Disc_SpansCountedVsNaive)
    ->Args({24, 0, 0})
    ->Args({8, 0, 0})
    ->Args({64, 0, 0})
    ->Args({24, 4096, 4096});

void BM_Disc_CountedVsBare(benchmark::State& state) {
    const int w = 1024, h = 768, r = static_cast<int>(state.range(0));
    CanvasPixels counted, bare;
    counted.Allocate(w, h);
    bare.Allocate(w, h);
    counted.Fill(0xffffffffu);
    bare.Fill(0xffffffffu);
    DiscSpans disc;
    disc.Use(DiscShape::OfRadius(r));
    const auto at = Positions(w, h, 1 << 14);
    size_t i = 0, j = 0;
    RunPair(
        state, "counted", "bare", kStampsPerRun,
        [&] {
            for (int k = 0; k < kStampsPerRun; ++k, i = (i + 1) % at.size())
                StampDisc(counted, disc, at[i].first, at[i].second, static_cast<uint8_t>(k & 1 ? 0 : 255));
        },
        [&] {
            for (int k = 0; k < kStampsPerRun; ++k, j = (j + 1) % at.size())
                BareSpanDisc(bare, disc, at[j].first, at[j].second, static_cast<uint8_t>(k & 1 ? 0 : 255));
        });
    benchmark::DoNotOptimize(counted.zeroAlphaCount());
}
BENCHMARK(BM_Disc_CountedVsBare)->Arg(24);

// What the count saves: the full scan the measure would need every 30th stamp, per stamp.
void BM_Disc_ScanPer30VsStamp(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    CanvasPixels canvas;
    canvas.Allocate(w, h);
    Speckle(canvas);
    DiscSpans disc;
    disc.Use(DiscShape::OfRadius(24));
    const auto at = Positions(w, h, 1 << 14);
    size_t i = 0;
    int64_t sink = 0;
    RunPair(
        state, "scan_over_30", "stamp", 1,
        [&] { sink += canvas.ScanZeroAlpha() / 30; },  // per stamp: a thirtieth of one scan...
        [&] {
            for (int k = 0; k < kStampsPerRun; ++k, i = (i + 1) % at.size())
                StampDisc(canvas, disc, at[i].first, at[i].second, 0);
        });
    // ...against one stamp: rescale the stamp half to a single stamp, the scan half to a thirtieth.
    state.counters["scan_over_30_ns"] = state.counters["scan_over_30_ns"] / 30;
    state.counters["stamp_ns"] = state.counters["stamp_ns"] / kStampsPerRun;
    state.counters["ratio"] = state.counters["ratio"] * kStampsPerRun / 30;
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_Disc_ScanPer30VsStamp)->Args({1024, 768})->Args({4096, 4096});

// --- full scans ---

void BM_Scan_ZeroAlphaVsRawRead(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    CanvasPixels canvas;
    canvas.Allocate(w, h);
    Speckle(canvas);
    int64_t zero = 0;
    uint64_t sum = 0;
    RunPair(
        state, "scan", "read", 1, [&] { zero += canvas.ScanZeroAlpha(); },
        [&] { sum += RawReadCanvas(canvas); });
    benchmark::DoNotOptimize(zero);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Scan_ZeroAlphaVsRawRead)->Args({1024, 768})->Args({4096, 4096})->Args({1000, 700});

void BM_Scan_BytewiseVsRawRead(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    CanvasPixels canvas;
    canvas.Allocate(w, h);
    Speckle(canvas);
    const std::vector<uint8_t> plain = canvas.Bytes();
    int64_t s = 0;
    uint64_t sum = 0;
    RunPair(
        state, "bytewise", "read", 1, [&] { s += ByteScan(plain); }, [&] { sum += RawReadCanvas(canvas); });
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Scan_BytewiseVsRawRead)->Args({1024, 768});

// --- uploads ---

// A world with a recording renderer (textures keep their pixels, nothing is drawn), a camera
// and one canvas of the given size.
struct CanvasWorld {
    World world{3};
    std::shared_ptr<RecordingRenderer> renderer =
        std::make_shared<RecordingRenderer>(PixelSize{1280, 720}, false);
    TessorMasking* canvas = nullptr;

    CanvasWorld(int w, int h) {
        world.Provide<Renderer>(renderer);
        Camera::SetScreen(world, {1280, 720});
        InputState::Install(world);
        world.CreateObject("EventSystem");
        world.CreateObject("Main Camera").AddComponent<Camera>();
        GameObject& o = world.CreateObject("Canvas");
        o.SetActive(false);
        auto& quad = o.AddComponent<MeshQuad>();
        quad.width = 16;
        quad.height = 12;
        o.AddComponent<MeshCollider>();
        canvas = &o.AddComponent<TessorMasking>();
        canvas->overrideResolution = true;
        canvas->overrideWidth = w;
        canvas->overrideHeight = h;
        canvas->connectBrushStokes = true;
        o.SetActive(true);
    }
};

void BM_Upload_FullVsMemcpy(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    CanvasWorld cw(w, h);
    TessorMasking& c = *cw.canvas;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    // The memcpy at its best: source and destination half a page apart.
    const size_t block = (bytes + 8192 + 4095) / 4096 * 4096;
    auto* from = static_cast<uint8_t*>(std::aligned_alloc(4096, block));
    auto* to = static_cast<uint8_t*>(std::aligned_alloc(4096, block));
    std::memset(from, 1, block);
    std::memset(to, 2, block);
    RunPair(
        state, "upload", "memcpy", 1,
        [&] {
            c.DrawPoint(0, 0);  // the two corners: everything has changed
            c.DrawPoint(w - 1, h - 1);
            c.UpdateTexture();
        },
        [&] { std::memcpy(to + 2048, from, bytes); });
    benchmark::DoNotOptimize(to[bytes / 2]);
    std::free(from);
    std::free(to);
}
BENCHMARK(BM_Upload_FullVsMemcpy)
    ->Args({1024, 768})
    ->Args({4096, 4096})
    ->Args({2048, 1536})
    ->Args({1000, 700});

// The plain way for comparison: a std::vector canvas, bottom row first, through RawTexture
// (turned over into a staging copy, then copied to the texture).
void BM_Upload_PlainVectorVsMemcpy(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    World world{1};
    world.Provide<Renderer>(std::make_shared<RecordingRenderer>(PixelSize{1280, 720}, false));
    RawTexture texture;
    texture.Create(world, {w, h});
    std::vector<uint8_t> canvas(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 7);
    const size_t bytes = canvas.size();
    const size_t block = (bytes + 8192 + 4095) / 4096 * 4096;
    auto* from = static_cast<uint8_t*>(std::aligned_alloc(4096, block));
    auto* to = static_cast<uint8_t*>(std::aligned_alloc(4096, block));
    std::memset(from, 1, block);
    std::memset(to, 2, block);
    RunPair(
        state, "plain", "memcpy", 1, [&] { texture.Upload(canvas); },
        [&] { std::memcpy(to + 2048, from, bytes); });
    std::free(from);
    std::free(to);
}
BENCHMARK(BM_Upload_PlainVectorVsMemcpy)->Args({1024, 768});

// How far apart the two blocks of a copy lie, modulo 4 KiB, and what it costs: row by row, as
// a texture upload goes.
void BM_Upload_RowsByPageOffset(benchmark::State& state) {
    const int w = 1024, h = 768;
    const size_t offset = static_cast<size_t>(state.range(0));
    const size_t bytes = static_cast<size_t>(w) * h * 4, block = bytes + 8192;
    auto* from = static_cast<uint8_t*>(std::aligned_alloc(4096, block));
    auto* to = static_cast<uint8_t*>(std::aligned_alloc(4096, block));
    std::memset(from, 1, block);
    std::memset(to, 2, block);
    const size_t row = static_cast<size_t>(w) * 4;
    RunPair(
        state, "rows", "memcpy", 1,
        [&] {
            for (int y = 0; y < h; ++y) std::memcpy(to + offset + y * row, from + y * row, row);
        },
        [&] { std::memcpy(to + 2048, from, bytes); });
    benchmark::DoNotOptimize(to[bytes / 2]);
    std::free(from);
    std::free(to);
}
BENCHMARK(BM_Upload_RowsByPageOffset)->Arg(0)->Arg(16)->Arg(48)->Arg(2048);

// --- a whole frame ---

// The mouse swipes to and fro across a 1024 x 768 canvas, one frame a step; the time is the
// whole frame of the runtime (input, the canvas's ray cast, stamps, line, upload).
void BM_Frame_SwipeAcross1024x768(benchmark::State& state) {
    CanvasWorld cw(1024, 768);
    InputSource& input = InputState::Install(cw.world).source();
    const CameraView view = Camera::MainView(cw.world);
    // The canvas spans x -8..8 and y -6..6 in the world; the view shows y -5..5 of it.
    auto screen = [&](float t, float y) { return view.WorldToScreen({-7.5f + 15.0f * t, y, 0}).xy(); };
    input.Push(RawInput::Mouse(RawInput::Kind::Down, screen(0, 0)));
    cw.world.Frame(1.0 / 60);
    const int steps = static_cast<int>(state.range(0));  // frames for one sweep across
    int i = 0;
    for (auto _ : state) {
        const int k = i % (2 * steps);
        const float t = k < steps ? static_cast<float>(k) / steps : static_cast<float>(2 * steps - k) / steps;
        input.Push(RawInput::Mouse(RawInput::Kind::Move,
                                   screen(t, -4.0f + 8.0f * static_cast<float>((i / (2 * steps)) % 9) / 8)));
        cw.world.Frame(1.0 / 60);
        ++i;
    }
    state.counters["canvas_pixels_per_frame"] =
        static_cast<double>(1024) / steps;  // how far the pointer moves in texture pixels a frame
}
BENCHMARK(BM_Frame_SwipeAcross1024x768)->Arg(30)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ws
