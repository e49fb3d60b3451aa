#pragma once
// What one stamp of the paint canvas writes: discs (painting alpha, restoring it from the
// clearing image, or erasing back to the clearing image), custom-brush images, and the walker
// that spaces stamps along a line. Every write keeps the canvas's zero-alpha count and changed
// rectangle up to date. Nothing here allocates.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/paint/canvas_pixels.h"

namespace ws {

// The four values a disc stamp's cell scan reads: the scan covers brushSizeX4 cells, rows of
// brushSizeX1, offsets counted from -brushSize, keeping the cells within brushSizeXbrushSize of
// the centre. SetBrushSize keeps them consistent (2r, r * r, 4 r * r); the radius field on its own
// may be changed later, and the cells then follow the scan as it stands.
struct DiscShape {
    int brushSize = 0;
    int brushSizeX1 = 0;
    int brushSizeXbrushSize = 0;
    int brushSizeX4 = 0;
    static DiscShape OfRadius(int r) { return {r, 2 * r, r * r, 4 * r * r}; }
    constexpr bool operator==(const DiscShape&) const = default;
};

// A disc's cells as one run of columns per row, worked out once per shape: a stamp then writes
// runs instead of testing every cell of the square around it.
class DiscSpans {
public:
    static constexpr int kMaxRadius = 999;

    DiscSpans() { spans_.reserve(2 * kMaxRadius + 2); }

    // Rebuilds the runs when the shape differs from the last one; allocates only for a scan of
    // more rows than the largest radius gives.
    void Use(const DiscShape& shape);

    struct Span {
        int dy, dxMin, dxMax;  // offsets from the centre, inclusive
    };
    const std::vector<Span>& spans() const { return spans_; }
    int cellCount() const { return cells_; }
    // Bounds of the offsets; empty() when the scan covers no cell.
    bool empty() const { return cells_ == 0; }
    int minDx() const { return minDx_; }
    int maxDx() const { return maxDx_; }
    int minDy() const { return minDy_; }
    int maxDy() const { return maxDy_; }

private:
    DiscShape shape_{-1, -1, -1, -1};
    std::vector<Span> spans_;
    int cells_ = 0;
    int minDx_ = 0, maxDx_ = 0, minDy_ = 0, maxDy_ = 0;
};

// A disc at (x, y) sets the alpha of its cells to `alpha`; with `restoreFrom` (the clearing
// image) it copies that image's alpha instead. R, G and B stay.
void StampDisc(CanvasPixels& canvas, const DiscSpans& disc, int x, int y, uint8_t alpha,
               const CanvasPixels* restoreFrom = nullptr);
// The same cells get all four bytes of the clearing image, or `pixel` where there is none.
void EraseDisc(CanvasPixels& canvas, const DiscSpans& disc, int x, int y, const CanvasPixels* clearing,
               uint32_t pixel);

// The cell-by-cell scan the runs replace, cell c of brushSizeX4 at offset (c % X1 - r, c / X1 - r):
// the reference that the runs must match byte for byte (tests, benchmarks).
void StampDiscCellByCell(CanvasPixels& canvas, const DiscShape& shape, int x, int y, uint8_t alpha,
                         const CanvasPixels* restoreFrom = nullptr);

// A custom brush as read from its image: RGBA rows from the bottom row up.
struct BrushImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    int halfWidth() const { return width / 2; }
    bool empty() const { return width <= 0 || height <= 0; }
};

struct BrushStroke {
    float strength = 0.01f;  // brushAlphaStrength
    uint8_t alpha = 0;       // the paint alpha, the target where there is no clearing image to restore
    const CanvasPixels* restoreFrom = nullptr;  // the clearing image, when the paint alpha is 255
    const uint8_t* lockMask = nullptr;          // one byte a pixel, bottom row first; paints where 1
};

// The brush centred near (px, py): its origin is (px, py) less half the brush width on both
// axes, pushed inside the canvas (never below row 1), and brush pixel (x, y) lands on canvas
// pixel (ox + x, oy + y). Each pixel under a brush pixel of alpha b moves its alpha toward the
// target by strength * b / 100, truncated.
void StampBrush(CanvasPixels& canvas, const BrushImage& brush, int px, int py, const BrushStroke& stroke);

// Walks the 4-connected path from (x0, y0) to (x1, y1) and stamps every (spacing + 1)-th point,
// the start point counted as the first: with spacing 0 every point, the start included.
template <class Stamp>
void WalkLine(int x0, int y0, int x1, int y1, int spacing, Stamp&& stamp) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    int err = dx - dy, n = 0, x = x0, y = y0;
    // A path of dx + dy steps has dx + dy + 1 points; the bound only guards the loop.
    for (int64_t points = int64_t{dx} + dy + 1; points > 0; --points) {
        if (++n > spacing) {
            stamp(x, y);
            n = 0;
        }
        if (x == x1 && y == y1) return;
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        } else if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace ws
