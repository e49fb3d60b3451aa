#pragma once
// The paint canvas's pixel buffer: RGBA8 pixels addressed (x, y) from the bottom-left corner,
// the order of texture coordinates. Besides the pixels it keeps two things up to date as they
// are written, so nobody has to scan for them: how many pixels have alpha 0, and the rectangle
// changed since the last upload.
//
// A pixel is one 32-bit word, R | G << 8 | B << 16 | A << 24: the bytes R, G, B, A in memory, the
// raw layout of an RGBA texture. Storage differs from a plain bottom-up array in three ways, all
// for speed:
//   - rows are stored top row first, the order the renderer takes, so uploading any rectangle is
//     one straight copy;
//   - a row that would be a multiple of 16 KiB long (4096 pixels) gets one cache line of padding,
//     so the rows a stamp touches spread over the cache sets instead of piling into a few of them;
//   - the block starts half a page past a page boundary. Allocators put large blocks at or just
//     past one; a copy between two blocks that lie a few bytes apart modulo 4 KiB stalls on false
//     store-to-load aliasing, and half a page is as far from that as can be.
// Code that needs the plain array (tests, export) asks for Bytes().

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/renderer.h"

namespace ws {

class CanvasPixels {
public:
    CanvasPixels() = default;
    ~CanvasPixels();
    CanvasPixels(const CanvasPixels&) = delete;
    CanvasPixels& operator=(const CanvasPixels&) = delete;

    static constexpr uint32_t kAlphaMask = 0xff000000u;
    static constexpr uint32_t Pack(Rgba8 c) {
        return uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16 | uint32_t{c.a} << 24;
    }
    static constexpr Rgba8 Unpack(uint32_t p) {
        return {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
                static_cast<uint8_t>(p >> 24)};
    }
    static constexpr bool AlphaIsZero(uint32_t p) { return p < 0x01000000u; }
    // Words from one stored row to the next for a buffer `width` pixels wide.
    static size_t StrideFor(int width);

    // Room for width x height pixels, every byte 0; the count and the changed rectangle start
    // over (all of it changed). False, leaving the buffer empty, for a size that is not positive.
    bool Allocate(int width, int height);
    void Release();
    bool empty() const { return words_ == nullptr; }

    int width() const { return width_; }
    int height() const { return height_; }
    int64_t pixelCount() const { return int64_t{width_} * height_; }
    // The length of the plain array, 4 bytes a pixel.
    int64_t byteLength() const { return pixelCount() * 4; }
    size_t stride() const { return stride_; }

    // Row y (0 is the bottom row): width() pixels.
    uint32_t* Row(int y) { return words_ + static_cast<size_t>(height_ - 1 - y) * stride_; }
    const uint32_t* Row(int y) const { return words_ + static_cast<size_t>(height_ - 1 - y) * stride_; }
    uint32_t At(int x, int y) const { return Row(y)[x]; }
    uint8_t AlphaAt(int x, int y) const { return static_cast<uint8_t>(At(x, y) >> 24); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Byte `index` of the plain array (4 * (x + y * width) + channel); null past its end.
    uint8_t* ByteAt(int64_t index);

    // --- pixels with alpha 0 ---
    // Writers adjust the count by what they changed; Recount is the full scan that starts it.
    int64_t zeroAlphaCount() const { return zeroAlpha_; }
    void AdjustZeroAlpha(int64_t delta) { zeroAlpha_ += delta; }
    int64_t ScanZeroAlpha() const;
    void Recount() { zeroAlpha_ = ScanZeroAlpha(); }

    // --- whole-buffer writes; each keeps the count and marks everything changed ---
    void Fill(uint32_t pixel);
    // `other` has the same size.
    void CopyFrom(const CanvasPixels& other);
    // Every alpha 0, R, G, B kept.
    void ClearAlpha();

    // --- the rectangle changed since the last TakeChanged ---
    // Inclusive corners, clipped to the buffer.
    void MarkChanged(int x0, int y0, int x1, int y1);
    void MarkAllChanged() { MarkChanged(0, 0, width_ - 1, height_ - 1); }
    bool hasChanges() const { return changed_; }
    // The rectangle (x, y from the bottom-left corner), and forgets it; false when nothing changed.
    bool TakeChanged(PixelRect& rect);

    // For uploads: the rectangle's first pixel in storage order and the stored row pitch. The
    // renderer's rectangle is the same one counted from the top.
    const uint8_t* UploadSource(const PixelRect& rect) const;
    int pitchBytes() const { return static_cast<int>(stride_ * 4); }
    static PixelRect FromTop(const PixelRect& rect, int height) {
        return {rect.x, height - rect.y - rect.height, rect.width, rect.height};
    }

    // The plain array: rows bottom row first, no padding.
    std::vector<uint8_t> Bytes() const;
    // Loads a plain array of byteLength() bytes.
    void SetBytes(const uint8_t* bytes);
    // Loads pixels stored top row first with rows of `pitch` bytes (a renderer's read-back).
    void SetTopDown(const uint8_t* rgba, size_t pitch);

private:
    void* block_ = nullptr;
    uint32_t* words_ = nullptr;
    int width_ = 0, height_ = 0;
    size_t stride_ = 0;
    int64_t zeroAlpha_ = 0;
    bool changed_ = false;
    int changedX0_ = 0, changedY0_ = 0, changedX1_ = 0, changedY1_ = 0;
};

}  // namespace ws
