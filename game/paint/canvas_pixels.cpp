/*
 * Owns the canvas's memory and moves whole images in and out of it. The size and stride set by
 * Allocate govern every later row lookup. Each whole-buffer write ends by setting the transparent
 * count and marking everything changed, while partial writers do that themselves through
 * AdjustZeroAlpha and MarkChanged. TakeChanged yields the accumulated rectangle, and UploadSource
 * the address of its first stored pixel.
 */
#include "game/paint/canvas_pixels.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "game/paint/alpha_measure.h"

namespace ws {

static_assert(std::endian::native == std::endian::little, "a pixel word holds the bytes R, G, B, A in order");

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kLine = 64;
constexpr size_t kBlockOffset = kPage / 2;

}  // namespace

CanvasPixels::~CanvasPixels() { Release(); }

size_t CanvasPixels::StrideFor(int width) {
    // Rows as long as the texture's keep the distance between a row here and its copy there the
    // same for every row of an upload. Only 16 KiB rows get padding: the rows under a stamp would
    // otherwise share a handful of cache sets all the way out to L2.
    size_t bytes = static_cast<size_t>(width) * 4;
    // A width of 4096 gives 16384 bytes, which become 16448, a stride of 4112 words.
    if (bytes % (4 * kPage) == 0) bytes += kLine;
    return bytes / 4;
}

bool CanvasPixels::Allocate(int width, int height) {
    Release();
    if (width <= 0 || height <= 0) return false;
    const size_t stride = StrideFor(width);
    const size_t bytes = stride * 4 * static_cast<size_t>(height);
    // aligned_alloc wants a size that is a multiple of the alignment, so the sum is rounded up to
    // whole pages: 100 x 100 pixels take 2048 + 40000 bytes, hence 11 pages.
    const size_t total = (kBlockOffset + bytes + kPage - 1) / kPage * kPage;
    block_ = std::aligned_alloc(kPage, total);
    if (!block_) return false;
    std::memset(block_, 0, total);
    words_ = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block_) + kBlockOffset);
    width_ = width;
    height_ = height;
    stride_ = stride;
    // Zeroed memory means that every pixel has alpha 0, so no scan is needed. The size must be set
    // by now, since this line and the marking both read it.
    zeroAlpha_ = pixelCount();
    MarkAllChanged();
    return true;
}

void CanvasPixels::Release() {
    // The memory is freed through block_, because words_ points half a page into it. Freeing null
    // does nothing, so a second release changes nothing.
    std::free(block_);
    block_ = nullptr;
    words_ = nullptr;
    width_ = height_ = 0;
    stride_ = 0;
    zeroAlpha_ = 0;
    changed_ = false;
}

uint8_t* CanvasPixels::ByteAt(int64_t index) {
    if (index < 0 || index >= byteLength()) return nullptr;
    // With width 100, index 406 is pixel 101, so x 1, y 1 and channel 2, the blue byte.
    const int64_t pixel = index / 4;
    const int x = static_cast<int>(pixel % width_), y = static_cast<int>(pixel / width_);
    return reinterpret_cast<uint8_t*>(Row(y) + x) + index % 4;
}

int64_t CanvasPixels::ScanZeroAlpha() const {
    // Padding must stay out of the count: it starts as zeros and would pass for transparent
    // pixels, so padded rows are scanned one by one.
    if (stride_ == static_cast<size_t>(width_))
        return CountZeroAlpha(words_, static_cast<size_t>(pixelCount()));
    int64_t zero = 0;
    for (int y = 0; y < height_; ++y) zero += CountZeroAlpha(Row(y), static_cast<size_t>(width_));
    return zero;
}

void CanvasPixels::Fill(uint32_t pixel) {
    for (int y = 0; y < height_; ++y) std::fill_n(Row(y), width_, pixel);
    zeroAlpha_ = AlphaIsZero(pixel) ? pixelCount() : 0;
    MarkAllChanged();
}

void CanvasPixels::CopyFrom(const CanvasPixels& other) {
    assert(other.width_ == width_ && other.height_ == height_);
    if (other.width_ != width_ || other.height_ != height_) return;
    // Equal widths give equal strides, so one copy covers the rows together with their padding.
    std::memcpy(words_, other.words_, stride_ * 4 * static_cast<size_t>(height_));
    zeroAlpha_ = other.zeroAlpha_;
    MarkAllChanged();
}

void CanvasPixels::ClearAlpha() {
    for (int y = 0; y < height_; ++y) {
        uint32_t* row = Row(y);
        for (int x = 0; x < width_; ++x) row[x] &= ~kAlphaMask;
    }
    zeroAlpha_ = pixelCount();
    MarkAllChanged();
}

void CanvasPixels::MarkChanged(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width_ - 1), y1 = std::min(y1, height_ - 1);
    if (x0 > x1 || y0 > y1) return;
    if (!changed_) {
        changed_ = true;
        changedX0_ = x0, changedY0_ = y0, changedX1_ = x1, changedY1_ = y1;
        return;
    }
    // One bounding box is kept, so two distant marks also cover the pixels between them.
    changedX0_ = std::min(changedX0_, x0), changedY0_ = std::min(changedY0_, y0);
    changedX1_ = std::max(changedX1_, x1), changedY1_ = std::max(changedY1_, y1);
}

bool CanvasPixels::TakeChanged(PixelRect& rect) {
    if (!changed_) return false;
    // Inclusive corners become a size: columns 3 to 5 give a width of 3.
    rect = {changedX0_, changedY0_, changedX1_ - changedX0_ + 1, changedY1_ - changedY0_ + 1};
    changed_ = false;
    return true;
}

const uint8_t* CanvasPixels::UploadSource(const PixelRect& rect) const {
    // The rectangle's top row is the first one stored.
    return reinterpret_cast<const uint8_t*>(Row(rect.y + rect.height - 1) + rect.x);
}

std::vector<uint8_t> CanvasPixels::Bytes() const {
    std::vector<uint8_t> out(static_cast<size_t>(byteLength()));
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) std::memcpy(&out[static_cast<size_t>(y) * rowBytes], Row(y), rowBytes);
    return out;
}

void CanvasPixels::SetBytes(const uint8_t* bytes) {
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::memcpy(Row(y), bytes + static_cast<size_t>(y) * rowBytes, rowBytes);
    Recount();
    MarkAllChanged();
}

void CanvasPixels::SetTopDown(const uint8_t* rgba, size_t pitch) {
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    // The source has the storage order, so the rows need no flip; only the pitches may differ.
    for (int top = 0; top < height_; ++top)
        std::memcpy(words_ + static_cast<size_t>(top) * stride_, rgba + static_cast<size_t>(top) * pitch,
                    rowBytes);
    Recount();
    MarkAllChanged();
}

}  // namespace ws
