/*
 * Writes brush shapes into the canvas while keeping its transparent-pixel count and changed
 * rectangle up to date without a rescan. DiscSpans turns a disc shape into row runs, which
 * ForEachRun clips to the canvas and passes to the per-row work of StampDisc and EraseDisc. The
 * brush image path walks its own clipped rectangle and blends alpha instead of replacing it. The
 * count's change, pixels with alpha 0 after less before, goes to AdjustZeroAlpha.
 */
#include "game/paint/paint_stamps.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ws {

namespace {

// The double estimate can be off by rounding for large values, so the two loops settle the exact
// floor. A v of 3 gives 1; v must not be negative.
int64_t FloorSqrt(int64_t v) {
    int64_t m = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (m * m > v) --m;
    while ((m + 1) * (m + 1) <= v) ++m;
    return m;
}

// Runs the disc's rows clipped to the canvas: row(row pointer, clear row or null, x0, x1) per
// non-empty row; returns the cells visited.
template <class RowOp>
int64_t ForEachRun(CanvasPixels& canvas, const DiscSpans& disc, int x, int y, const CanvasPixels* other,
                   RowOp&& op) {
    if (disc.empty()) return 0;
    const int w = canvas.width(), h = canvas.height();
    int64_t cells = 0;
    for (const DiscSpans::Span& s : disc.spans()) {
        // The sum is taken in 64 bits, so a centre far off the canvas cannot overflow it.
        const int64_t py = int64_t{y} + s.dy;
        if (py < 0 || py >= h) continue;
        const int lo = static_cast<int>(std::max<int64_t>(int64_t{x} + s.dxMin, 0));
        const int hi = static_cast<int>(std::min<int64_t>(int64_t{x} + s.dxMax, w - 1));
        if (lo > hi) continue;
        const int row = static_cast<int>(py);
        // The columns lo to hi are used on both rows, so the other canvas must have the same size
        // as this one.
        op(canvas.Row(row), other ? other->Row(row) : nullptr, lo, hi);
        cells += hi - lo + 1;
    }
    // The mark is the whole disc's box clipped to the canvas, which can be wider than the runs
    // written when part of the disc lies off the edge. With no cell visited, nothing is marked.
    if (cells > 0)
        canvas.MarkChanged(static_cast<int>(std::clamp<int64_t>(int64_t{x} + disc.minDx(), 0, w - 1)),
                           static_cast<int>(std::clamp<int64_t>(int64_t{y} + disc.minDy(), 0, h - 1)),
                           static_cast<int>(std::clamp<int64_t>(int64_t{x} + disc.maxDx(), 0, w - 1)),
                           static_cast<int>(std::clamp<int64_t>(int64_t{y} + disc.maxDy(), 0, h - 1)));
    return cells;
}

}  // namespace

void DiscSpans::Use(const DiscShape& shape) {
    // An unchanged shape keeps its runs, so repeated stamps of one brush compute them once.
    if (shape == shape_) return;
    shape_ = shape;
    spans_.clear();
    cells_ = 0;
    const int64_t r = shape.brushSize, side = shape.brushSizeX1, total = shape.brushSizeX4;
    const int64_t limit = shape.brushSizeXbrushSize;
    if (side <= 0 || total <= 0) return;
    // Cells are numbered row by row, side to a row, and the last row may be short: 23 cells at 5 a
    // row make 5 rows, the last with 3.
    const int64_t rows = (total + side - 1) / side;
    bool first = true;
    for (int64_t q = 0; q < rows; ++q) {
        const int64_t columns = q < rows - 1 ? side : total - q * side;
        // A cell belongs when dx * dx + dy * dy <= limit, so a row keeps offsets up to the floored
        // root of rest. With brushSize 2, side 5, total 25 and limit 4, the runs hold 1, 3, 5, 3
        // and 1 cells.
        const int64_t dy = q - r, rest = limit - dy * dy;
        if (rest < 0) continue;
        const int64_t m = FloorSqrt(rest);
        // Column c sits at offset c - r; the disc keeps offsets -m..m of them.
        const int64_t lo = std::max(-m, -r), hi = std::min(m, columns - 1 - r);
        if (lo > hi) continue;
        spans_.push_back({static_cast<int>(dy), static_cast<int>(lo), static_cast<int>(hi)});
        cells_ += static_cast<int>(hi - lo + 1);
        // Rows come in rising dy, so the first run fixes minDy_ and the latest one gives maxDy_.
        if (first) {
            minDx_ = static_cast<int>(lo), maxDx_ = static_cast<int>(hi);
            minDy_ = maxDy_ = static_cast<int>(dy);
            first = false;
        }
        minDx_ = std::min(minDx_, static_cast<int>(lo)), maxDx_ = std::max(maxDx_, static_cast<int>(hi));
        maxDy_ = static_cast<int>(dy);
    }
}

#if defined(__SSE2__)
// Four pixels at a time. The compares give -1 for a pixel whose alpha is 0; the lanes gather
// them over the whole stamp and are summed once at its end.
static int64_t SumLanes(__m128i v) {
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
}
#endif

// Replaces alpha and leaves the colour. With restoreFrom, the new alpha comes from the same pixel
// of that canvas and the alpha argument goes unused.
void StampDisc(CanvasPixels& canvas, const DiscSpans& disc, int x, int y, uint8_t alpha,
               const CanvasPixels* restoreFrom) {
    constexpr uint32_t kA = CanvasPixels::kAlphaMask;
    int64_t delta = 0;  // pixels of alpha 0 after, less before
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(static_cast<int>(kA)), keep = _mm_set1_epi32(static_cast<int>(~kA));
    const __m128i none = _mm_setzero_si128();
    __m128i lanes = none;  // sums of (was 0) - (is 0) compares: minus the change
#endif
    if (restoreFrom) {
        ForEachRun(
            canvas, disc, x, y, restoreFrom, [&](uint32_t* row, const uint32_t* clear, int lo, int hi) {
                int i = lo;
#if defined(__SSE2__)
                for (; i + 4 <= hi + 1; i += 4) {
                    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
                    const __m128i a =
                        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(clear + i)), mask);
                    // A pixel going from alpha 0 to a visible one adds -1 - 0 = -1, one
                    // transparent pixel fewer.
                    lanes = _mm_add_epi32(lanes, _mm_sub_epi32(_mm_cmpeq_epi32(_mm_and_si128(p, mask), none),
                                                               _mm_cmpeq_epi32(a, none)));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                                     _mm_or_si128(_mm_and_si128(p, keep), a));
                }
#endif
                for (; i <= hi; ++i) {
                    const uint32_t p = row[i], a = clear[i] & kA;
                    delta += int64_t{a == 0} - int64_t{p < 0x01000000u};
                    row[i] = (p & ~kA) | a;
                }
            });
    } else {
        const uint32_t a = uint32_t{alpha} << 24;
#if defined(__SSE2__)
        const __m128i va = _mm_set1_epi32(static_cast<int>(a));
#endif
        const int64_t cells =
            ForEachRun(canvas, disc, x, y, nullptr, [&](uint32_t* row, const uint32_t*, int lo, int hi) {
                int i = lo;
#if defined(__SSE2__)
                for (; i + 4 <= hi + 1; i += 4) {
                    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
                    lanes = _mm_add_epi32(lanes, _mm_cmpeq_epi32(_mm_and_si128(p, mask), none));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                                     _mm_or_si128(_mm_and_si128(p, keep), va));
                }
#endif
                for (; i <= hi; ++i) {
                    const uint32_t p = row[i];
                    delta -= p < 0x01000000u;
                    row[i] = (p & ~kA) | a;
                }
            });
        // The loops above only took off the pixels that were transparent before; alpha 0 makes
        // every visited pixel transparent. With 13 cells, 4 of them clear already, the change is
        // -4 + 13 = 9.
        if (alpha == 0) delta += cells;
    }
#if defined(__SSE2__)
    delta += SumLanes(lanes);
#endif
    canvas.AdjustZeroAlpha(delta);
}

// Replaces whole pixels, colour included, with those at the same place in clearing or, when that
// is null, with the given pixel.
void EraseDisc(CanvasPixels& canvas, const DiscSpans& disc, int x, int y, const CanvasPixels* clearing,
               uint32_t pixel) {
    int64_t zeroBefore = 0, zeroAfter = 0;
    const bool pixelZero = CanvasPixels::AlphaIsZero(pixel);
    ForEachRun(canvas, disc, x, y, clearing, [&](uint32_t* row, const uint32_t* clear, int lo, int hi) {
        for (int i = lo; i <= hi; ++i) {
            const uint32_t to = clear ? clear[i] : pixel;
            zeroBefore += row[i] < 0x01000000u;
            zeroAfter += clear ? to < 0x01000000u : pixelZero;
            row[i] = to;
        }
    });
    canvas.AdjustZeroAlpha(zeroAfter - zeroBefore);
}

// Tests every cell of the shape's grid instead of using runs. Pixels and count come out as from
// StampDisc, but the changed rectangle grows by written pixels only, so at a canvas edge it can be
// tighter.
void StampDiscCellByCell(CanvasPixels& canvas, const DiscShape& shape, int x, int y, uint8_t alpha,
                         const CanvasPixels* restoreFrom) {
    if (shape.brushSizeX1 <= 0) return;
    const int w = canvas.width(), h = canvas.height();
    for (int c = 0; c < shape.brushSizeX4; ++c) {
        const int q = c / shape.brushSizeX1, r = c - q * shape.brushSizeX1;
        const int64_t dx = int64_t{r} - shape.brushSize, dy = int64_t{q} - shape.brushSize;
        if (dx * dx + dy * dy > shape.brushSizeXbrushSize) continue;
        const int64_t px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        uint32_t& p = canvas.Row(static_cast<int>(py))[px];
        const uint32_t a = restoreFrom ? restoreFrom->Row(static_cast<int>(py))[px] & CanvasPixels::kAlphaMask
                                       : uint32_t{alpha} << 24;
        canvas.AdjustZeroAlpha(int64_t{a == 0} - int64_t{CanvasPixels::AlphaIsZero(p)});
        p = (p & ~CanvasPixels::kAlphaMask) | a;
        canvas.MarkChanged(static_cast<int>(px), static_cast<int>(py), static_cast<int>(px),
                           static_cast<int>(py));
    }
}

void StampBrush(CanvasPixels& canvas, const BrushImage& brush, int px, int py, const BrushStroke& stroke) {
    if (brush.empty() || canvas.empty()) return;
    const int w = canvas.width(), h = canvas.height();
    const int bw = brush.width, bh = brush.height;
    // The origin as the brush has always been placed: half the width off on both axes, kept
    // inside the canvas, and never on row 0.
    int ox = px - brush.halfWidth(), oy = py - brush.halfWidth();
    // A brush 20 wide with its origin at 85 on a canvas 100 wide would end at 105, so it moves
    // back to 80.
    if (ox < 0)
        ox = 0;
    else if (ox + bw >= w)
        ox = w - bw;
    if (oy < 1)
        oy = 1;
    else if (oy + bh >= h)
        oy = h - bh;
    // A brush larger than the canvas is cut at its edges.
    const int x0 = std::max(0, -ox), x1 = std::min(bw, w - ox);
    const int y0 = std::max(0, -oy), y1 = std::min(bh, h - oy);
    if (x0 >= x1 || y0 >= y1) return;
    const int32_t target = stroke.alpha;
    int64_t zeroDelta = 0;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = canvas.Row(oy + y);
        const uint32_t* clear = stroke.restoreFrom ? stroke.restoreFrom->Row(oy + y) : nullptr;
        // The lock mask has one byte per canvas pixel, w to a row without padding, bottom row
        // first.
        const uint8_t* lock = stroke.lockMask
                                  ? stroke.lockMask + static_cast<size_t>(oy + y) * static_cast<size_t>(w)
                                  : nullptr;
        // Points at the alpha byte of the brush row's first pixel, so steps of 4 read alphas only.
        const uint8_t* b = &brush.rgba[static_cast<size_t>(y) * static_cast<size_t>(bw) * 4 + 3];
        for (int x = x0; x < x1; ++x) {
            const uint8_t alpha = b[static_cast<size_t>(x) * 4];
            const int cx = ox + x;
            // Brush pixels with alpha 0 change nothing, and under a lock mask only the value 1
            // lets paint through.
            if (alpha == 0 || (lock && lock[cx] != 1)) continue;
            const float f = stroke.strength * static_cast<float>(alpha) * 0.01f;
            const uint32_t p = row[cx];
            const int32_t c0 = static_cast<int32_t>(p >> 24);
            const int32_t t = clear ? static_cast<int32_t>(clear[cx] >> 24) : target;
            // Moves the alpha by the fraction f toward its target: strength 0.25 and brush alpha
            // 200 give f = 0.5, so 200 heading for 0 becomes 100. With restoreFrom, the target is
            // that canvas's alpha at this pixel.
            const float v = f * static_cast<float>(t - c0) + static_cast<float>(c0);
            // A strength above 1 / 2.55 overshoots the target: keep the byte in range.
            const uint32_t a = v <= 0 ? 0u : v >= 255 ? 255u : static_cast<uint32_t>(v);
            zeroDelta += int64_t{a == 0} - int64_t{c0 == 0};
            row[cx] = (p & ~CanvasPixels::kAlphaMask) | a << 24;
        }
    }
    canvas.AdjustZeroAlpha(zeroDelta);
    // Marks the whole clipped brush rectangle, skipped pixels included; the corners are inclusive,
    // hence the - 1.
    canvas.MarkChanged(ox + x0, oy + y0, ox + x1 - 1, oy + y1 - 1);
}

}  // namespace ws
