#include "platform/sdl/software_blit.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ws {

namespace {

constexpr uint32_t kLanes = 0x00ff00ffu;

// The picture's byte order is the target's, so a tint is applied by byte position: the renderer
// hands over its colour as the texture's bytes would hold it.
struct Tint {
    uint32_t c0, c1, c2, a;  // 0..256 multipliers, colour ones with alpha folded in
    bool none;
};

Tint TintOf(uint32_t packed) {
    const uint32_t a = packed >> 24;
    auto scale = [](uint32_t v) { return v + (v >> 7); };  // 0..255 to 0..256
    return {scale((packed & 0xff) * a / 255), scale(((packed >> 8) & 0xff) * a / 255),
            scale(((packed >> 16) & 0xff) * a / 255), scale(a), packed == 0xffffffffu};
}

// Both 16-bit lanes times k / 255, rounded (each lane at most 255).
inline uint32_t Scale255(uint32_t lanes, uint32_t k) {
    const uint32_t x = lanes * k + 0x00800080u;
    return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}

// Premultiplied, as two lanes of 16 bits: bytes 0 and 2, and bytes 1 and 3 (alpha in the high lane).
inline void Premultiply(uint32_t p, uint32_t& lo, uint32_t& hi) {
    const uint32_t a = p >> 24;
    lo = Scale255(p & kLanes, a);
    hi = Scale255((p >> 8) & 0xff, a) | (a << 16);
}

// A premultiplied colour over pixel d: inv is 255 less the colour's alpha.
inline uint32_t Over(uint32_t d, uint32_t pre, uint32_t inv) {
    return (((pre & kLanes) + Scale255(d & kLanes, inv)) & kLanes) |
           ((((pre >> 8) & kLanes) + Scale255((d >> 8) & kLanes, inv)) & kLanes) << 8;
}

inline uint32_t Lerp(uint32_t x, uint32_t y, uint32_t f) { return ((x * (256 - f) + y * f) >> 8) & kLanes; }

inline const uint32_t* Row(const BlitSource& s, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(s.pixels) +
                                             static_cast<size_t>(y) * static_cast<size_t>(s.pitch));
}

// The texels' rectangle the filter may read: the quad's uv rectangle within the picture.
struct Taps {
    int iLo, iHi, jLo, jHi;
};

// One pixel of the quad at texel position (s, t) (16.16, less half a texel). Made for each blend,
// tint and filter so the loop has no choices in it.
template <BlendMode kBlend, bool kTinted, bool kSmooth>
inline void BlitPixel(uint32_t& d, int64_t s, int64_t t, const BlitSource& source, const Taps& taps, const Tint& tint) {
    uint32_t lo, hi;  // the sample, premultiplied
    const int i = static_cast<int>(s >> 16), j = static_cast<int>(t >> 16);
    if constexpr (kSmooth) {
        const auto fx = static_cast<uint32_t>((s >> 8) & 0xff), fy = static_cast<uint32_t>((t >> 8) & 0xff);
        int ia = i, ib = i + 1, ja = j, jb = j + 1;
        if (ia < taps.iLo || ib > taps.iHi || ja < taps.jLo || jb > taps.jHi) {  // at the picture's edge
            ia = std::clamp(ia, taps.iLo, taps.iHi);
            ib = std::clamp(ib, taps.iLo, taps.iHi);
            ja = std::clamp(ja, taps.jLo, taps.jHi);
            jb = std::clamp(jb, taps.jLo, taps.jHi);
        }
        const uint32_t* ra = Row(source, ja);
        const uint32_t* rb = Row(source, jb);
        const uint32_t p00 = ra[ia], p10 = ra[ib], p01 = rb[ia], p11 = rb[ib];
        if (((p00 | p10 | p01 | p11) >> 24) == 0) return;  // all clear: nothing to draw
        uint32_t l00, h00, l10, h10, l01, h01, l11, h11;
        if (((p00 & p10 & p01 & p11) >> 24) == 0xff) {  // all opaque: already premultiplied
            l00 = p00 & kLanes, h00 = (p00 >> 8) & kLanes;
            l10 = p10 & kLanes, h10 = (p10 >> 8) & kLanes;
            l01 = p01 & kLanes, h01 = (p01 >> 8) & kLanes;
            l11 = p11 & kLanes, h11 = (p11 >> 8) & kLanes;
        } else {
            Premultiply(p00, l00, h00);
            Premultiply(p10, l10, h10);
            Premultiply(p01, l01, h01);
            Premultiply(p11, l11, h11);
        }
        lo = Lerp(Lerp(l00, l10, fx), Lerp(l01, l11, fx), fy);
        hi = Lerp(Lerp(h00, h10, fx), Lerp(h01, h11, fx), fy);
    } else {
        const int ic = std::clamp(i + static_cast<int>((s >> 15) & 1), taps.iLo, taps.iHi);
        const int jc = std::clamp(j + static_cast<int>((t >> 15) & 1), taps.jLo, taps.jHi);
        const uint32_t p = Row(source, jc)[ic];
        if ((p >> 24) == 0) return;
        Premultiply(p, lo, hi);
    }
    if constexpr (kTinted) {
        lo = (((lo & 0xff) * tint.c0) >> 8) | ((((lo >> 16) * tint.c2) >> 8) << 16);
        hi = (((hi & 0xff) * tint.c1) >> 8) | ((((hi >> 16) * tint.a) >> 8) << 16);
    }
    const uint32_t sa = hi >> 16;
    if constexpr (kBlend == BlendMode::None) {
        // The picture as it is: premultiplied back to straight colour.
        auto un = [sa](uint32_t v) { return sa ? std::min<uint32_t>(255, (v * 255 + sa / 2) / sa) : 0; };
        d = un(lo & 0xff) | un(hi & 0xff) << 8 | un(lo >> 16) << 16 | sa << 24;
    } else if constexpr (kBlend == BlendMode::Additive) {
        if (sa == 0) return;
        uint32_t olo = lo + (d & kLanes);
        uint32_t ohi = (hi & 0xff) + ((d >> 8) & kLanes);  // alpha stays the target's
        olo = (olo | ((olo >> 8) & 0x00010001u) * 0xff) & kLanes;
        ohi = (ohi | ((ohi >> 8) & 0x00010001u) * 0xff) & kLanes;
        d = olo | (ohi << 8);
    } else {
        if (sa == 0) return;  // premultiplied: nothing to add
        d = Over(d, lo | hi << 8, 255 - sa);
    }
}

#if defined(__x86_64__)
// Eight pixels at a time with AVX2 (its gathers fetch the texels), for a blended, smooth quad: the
// same sums as BlitPixel's, so a pixel comes out alike whichever of the two draws it.
#define WS_AVX2 __attribute__((target("avx2")))

WS_AVX2 inline __m256i Div255(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}
WS_AVX2 inline __m256i AlphaOf(__m256i px) {  // each pixel's alpha in all four of its lanes
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
WS_AVX2 inline __m256i PremultiplyLanes(__m256i px) {  // 16 bits a channel
    const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i m = Div255(_mm256_mullo_epi16(px, AlphaOf(px)));
    return _mm256_or_si256(_mm256_andnot_si256(alphaLanes, m), _mm256_and_si256(alphaLanes, px));
}
WS_AVX2 inline __m256i LerpLanes(__m256i a, __m256i b, __m256i w) {
    const __m256i iw = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, iw), _mm256_mullo_epi16(b, w)), 8);
}

// Pixels 0, 1, 4, 5 (or 2, 3, 6, 7) of eight, 16 bits a channel, as the byte unpacks place them.
WS_AVX2 inline __m256i Widen(__m256i px, bool high) {
    return high ? _mm256_unpackhi_epi8(px, _mm256_setzero_si256()) : _mm256_unpacklo_epi8(px, _mm256_setzero_si256());
}
// Eight 32-bit weights as four 16-bit lanes for each of the pixels Widen picks.
WS_AVX2 inline __m256i Spread(__m256i w32, bool high) {
    const __m256i w16 = _mm256_packus_epi32(w32, w32);
    const __m256i pairs = _mm256_unpacklo_epi16(w16, w16);
    return high ? _mm256_unpackhi_epi32(pairs, pairs) : _mm256_unpacklo_epi32(pairs, pairs);
}

// Columns [x, x + 8) whose taps all lie inside the picture; s and t at x.
template <bool kTinted>
WS_AVX2 void Blit8(uint32_t* out, int64_t s, int64_t t, int64_t ds, int64_t dt, const BlitSource& source,
                   const Tint& tint) {
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(s)),
                                        _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int>(ds))));
    const __m256i tv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(t)),
                                        _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int>(dt))));
    const __m256i words = _mm256_set1_epi32(source.pitch / 4);
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(tv, 16), words), _mm256_srai_epi32(sv, 16));
    const auto* base = reinterpret_cast<const int*>(source.pixels);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i a = _mm256_i32gather_epi32(base, at, 4);
    const __m256i b = _mm256_i32gather_epi32(base, _mm256_add_epi32(at, one), 4);
    const __m256i c = _mm256_i32gather_epi32(base, _mm256_add_epi32(at, words), 4);
    const __m256i d = _mm256_i32gather_epi32(base, _mm256_add_epi32(_mm256_add_epi32(at, words), one), 4);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i anyAlpha = _mm256_srli_epi32(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)), 24);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(anyAlpha, zero)) == -1) return;  // all clear
    const __m256i allAlpha = _mm256_srli_epi32(_mm256_and_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, d)), 24);
    const bool opaque = _mm256_movemask_epi8(_mm256_cmpeq_epi32(allAlpha, _mm256_set1_epi32(0xff))) == -1;
    const __m256i mask = _mm256_set1_epi32(0xff);
    const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(sv, 8), mask);
    const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(tv, 8), mask);
    const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    __m256i result[2];
    for (int half = 0; half < 2; ++half) {
        const bool high = half == 1;
        __m256i t00 = Widen(a, high), t10 = Widen(b, high), t01 = Widen(c, high), t11 = Widen(d, high);
        if (!opaque) {
            t00 = PremultiplyLanes(t00), t10 = PremultiplyLanes(t10);
            t01 = PremultiplyLanes(t01), t11 = PremultiplyLanes(t11);
        }
        const __m256i wx = Spread(fx, high), wy = Spread(fy, high);
        __m256i v = LerpLanes(LerpLanes(t00, t10, wx), LerpLanes(t01, t11, wx), wy);
        if constexpr (kTinted) {
            const auto c0 = static_cast<int16_t>(tint.c0), c1 = static_cast<int16_t>(tint.c1);
            const auto c2 = static_cast<int16_t>(tint.c2), ta = static_cast<int16_t>(tint.a);
            const __m256i k = _mm256_set_epi16(ta, c2, c1, c0, ta, c2, c1, c0, ta, c2, c1, c0, ta, c2, c1, c0);
            v = _mm256_srli_epi16(_mm256_mullo_epi16(v, k), 8);
        }
        const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), AlphaOf(v));
        result[half] = _mm256_add_epi16(v, Div255(_mm256_mullo_epi16(Widen(dst, high), inv)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_packus_epi16(result[0], result[1]));
}

bool HasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

// One row of the quad: columns [from, last], texel position (16.16, less half a texel) at `from`
// and its step a column.
template <BlendMode kBlend, bool kTinted, bool kSmooth>
void BlitRow(uint32_t* row, int from, int last, int64_t s, int64_t t, int64_t ds, int64_t dt,
             const BlitSource& source, const Taps& taps, const Tint& tint) {
    int x = from;
#if defined(__x86_64__)
    if constexpr (kBlend == BlendMode::Blend && kSmooth) {
        if (HasAvx2()) {
            for (; x + 7 <= last; x += 8, s += 8 * ds, t += 8 * dt) {
                // Positions change linearly along the row: the chunk's ends bound all its taps.
                const int i0 = static_cast<int>(s >> 16), i7 = static_cast<int>((s + 7 * ds) >> 16);
                const int j0 = static_cast<int>(t >> 16), j7 = static_cast<int>((t + 7 * dt) >> 16);
                if (std::min(i0, i7) < taps.iLo || std::max(i0, i7) + 1 > taps.iHi || std::min(j0, j7) < taps.jLo ||
                    std::max(j0, j7) + 1 > taps.jHi) {
                    for (int k = 0; k < 8; ++k)
                        BlitPixel<kBlend, kTinted, kSmooth>(row[x + k], s + k * ds, t + k * dt, source, taps, tint);
                    continue;
                }
                Blit8<kTinted>(row + x, s, t, ds, dt, source, tint);
            }
        }
    }
#endif
    for (; x <= last; ++x, s += ds, t += dt) BlitPixel<kBlend, kTinted, kSmooth>(row[x], s, t, source, taps, tint);
}

using RowFn = void (*)(uint32_t*, int, int, int64_t, int64_t, int64_t, int64_t, const BlitSource&, const Taps&,
                       const Tint&);

template <BlendMode kBlend>
RowFn PickRow(bool tinted, bool smooth) {
    if (tinted) return smooth ? BlitRow<kBlend, true, true> : BlitRow<kBlend, true, false>;
    return smooth ? BlitRow<kBlend, false, true> : BlitRow<kBlend, false, false>;
}

// The half-resolution layer's filter. Both passes have a one-pixel form and an eight-pixel one
// with the same sums, so a pixel comes out alike whichever draws it (and whatever the clip).

// 3/4 of x and 1/4 of y, per 16-bit channel.
inline uint16_t Quarter(uint32_t x, uint32_t y) { return static_cast<uint16_t>((x * 192 + y * 64) >> 8); }

// Layer pixels of two rows (the nearer first) into `out`, four 16-bit channels a pixel.
void DownRowOne(const uint32_t* main, const uint32_t* other, int n, uint16_t* out) {
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) out[i * 4 + c] = Quarter((main[i] >> (8 * c)) & 0xff, (other[i] >> (8 * c)) & 0xff);
}

// One target pixel from the down-filtered layer pixel k and its neighbour (k - 1 or k + 1), laid
// over what is there.
inline void AcrossOne(const uint16_t* down, int k, int side, uint32_t& px) {
    uint32_t pre = 0;  // premultiplied, 8 bits a channel
    for (int c = 0; c < 4; ++c) pre |= uint32_t{Quarter(down[k * 4 + c], down[side * 4 + c])} << (8 * c);
    if (pre != 0) px = Over(px, pre, 255 - (pre >> 24));
}

#if defined(__x86_64__)
WS_AVX2 void DownRow8(const uint32_t* main, const uint32_t* other, int n, uint16_t* out) {
    int i = 0;
    const __m256i three = _mm256_set1_epi16(192), one = _mm256_set1_epi16(64);
    for (; i + 4 <= n; i += 4) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(main + i)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(other + i)));
        const __m256i v = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, three), _mm256_mullo_epi16(b, one)), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), v);
    }
    DownRowOne(main + i, other + i, n - i, out + i * 4);
}

// Eight target pixels from layer pixels k - 1 .. k + 4 (target pixel 2m takes k + m and its left
// neighbour, 2m + 1 the same and its right one).
WS_AVX2 void Across8(const uint16_t* down, int k, uint32_t* px) {
    const __m256i three = _mm256_set1_epi16(192), one = _mm256_set1_epi16(64);
    const auto* at = reinterpret_cast<const __m256i*>(down + k * 4);  // four pixels a load
    const __m256i mid = _mm256_mullo_epi16(_mm256_loadu_si256(at), three);
    const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(down + (k - 1) * 4));
    const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(down + (k + 1) * 4));
    const __m256i even = _mm256_srli_epi16(_mm256_add_epi16(mid, _mm256_mullo_epi16(left, one)), 8);
    const __m256i odd = _mm256_srli_epi16(_mm256_add_epi16(mid, _mm256_mullo_epi16(right, one)), 8);
    const __m256i lo = _mm256_unpacklo_epi64(even, odd), hi = _mm256_unpackhi_epi64(even, odd);
    const __m256i src[2] = {_mm256_permute2x128_si256(lo, hi, 0x20), _mm256_permute2x128_si256(lo, hi, 0x31)};
    __m256i result[2];
    for (int h = 0; h < 2; ++h) {
        const __m256i dst = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 4 * h)));
        const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), AlphaOf(src[h]));
        result[h] = _mm256_add_epi16(src[h], Div255(_mm256_mullo_epi16(dst, inv)));
    }
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(result[0], result[1]), _MM_SHUFFLE(3, 1, 2, 0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), packed);
}
#endif

void DownRow(const uint32_t* main, const uint32_t* other, int n, uint16_t* out) {
#if defined(__x86_64__)
    if (HasAvx2()) return DownRow8(main, other, n, out);
#endif
    DownRowOne(main, other, n, out);
}

// Target columns [x0, x1) of one row; `down` holds layer columns from iFrom on.
void AcrossRow(const uint16_t* down, int iFrom, int ox, int x0, int x1, uint32_t* row) {
    int x = x0;
    auto one = [&](int at) {
        const int i = (at - ox) >> 1, side = (at - ox) & 1 ? i + 1 : i - 1;
        AcrossOne(down, i - iFrom, side - iFrom, row[at]);
    };
#if defined(__x86_64__)
    if (HasAvx2()) {
        if ((x - ox) & 1) one(x++);  // chunks start on a layer pixel's first target pixel
        for (; x + 8 <= x1; x += 8) Across8(down, ((x - ox) >> 1) - iFrom, row + x);
    }
#endif
    for (; x < x1; ++x) one(x);
}

#if defined(__x86_64__)
// `pre`: the colour premultiplied, as a pixel; `inv`: 255 less its alpha.
WS_AVX2 void BlendFill4(uint32_t* px, int n, uint32_t pre, uint32_t inv) {
    const __m256i colour = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int>(pre)));
    const __m256i k = _mm256_set1_epi16(static_cast<int16_t>(inv));
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        auto* at = reinterpret_cast<__m128i*>(px + x);
        const __m256i dst = _mm256_cvtepu8_epi16(_mm_loadu_si128(at));
        const __m256i out = _mm256_add_epi16(colour, Div255(_mm256_mullo_epi16(dst, k)));
        _mm_storeu_si128(at, _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(out, out), _MM_SHUFFLE(3, 1, 2, 0))));
    }
    for (; x < n; ++x) px[x] = Over(px[x], pre, inv);
}
#endif

}  // namespace

void BlitQuad(const BlitTarget& target, const PixelRect& clip, const BlitSource& source, const Vertex (&q)[4],
              BlendMode blend) {
    if (!target.pixels || !source.pixels || source.width <= 0 || source.height <= 0) return;
    // The mapping from a point p of the output to the picture: p = q0 + a e1 + b e2 with e1 along
    // the top edge and e2 down the left one; the texel follows the uv at the corners.
    const Vec2 o = q[0].position, e1 = q[1].position - o, e2 = q[3].position - o;
    const double det = double(e1.x) * e2.y - double(e2.x) * e1.y;
    if (std::abs(det) < 1e-6) return;
    const double aX = e2.y / det, aY = -e2.x / det;  // a = aX (x - o.x) + aY (y - o.y)
    const double bX = -e1.y / det, bY = e1.x / det;
    const double W = source.width, H = source.height;
    const double s0 = q[0].uv.x * W, t0 = q[0].uv.y * H;
    const double sA = (q[1].uv.x - q[0].uv.x) * W, tA = (q[1].uv.y - q[0].uv.y) * H;  // per unit of a
    const double sB = (q[3].uv.x - q[0].uv.x) * W, tB = (q[3].uv.y - q[0].uv.y) * H;  // per unit of b
    // Texel coordinates change by these per output pixel to the right.
    const double dsdx = sA * aX + sB * bX, dtdx = tA * aX + tB * bX;

    // Which texels the quad shows (its uv rectangle), for clamping the filter's taps.
    const double sLo = std::min({s0, s0 + sA, s0 + sB}), sHi = std::max({s0, s0 + sA, s0 + sB, s0 + sA + sB});
    const double tLo = std::min({t0, t0 + tA, t0 + tB}), tHi = std::max({t0, t0 + tA, t0 + tB, t0 + tA + tB});
    Taps taps;
    taps.iLo = std::clamp(static_cast<int>(std::floor(sLo)), 0, source.width - 1);
    taps.iHi = std::clamp(static_cast<int>(std::ceil(sHi)) - 1, taps.iLo, source.width - 1);
    taps.jLo = std::clamp(static_cast<int>(std::floor(tLo)), 0, source.height - 1);
    taps.jHi = std::clamp(static_cast<int>(std::ceil(tHi)) - 1, taps.jLo, source.height - 1);

    float minX = o.x, maxX = o.x, minY = o.y, maxY = o.y;
    for (const Vertex& v : q) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // Rows and columns are numbered from the quad's own corner, not the clip's, so that a pixel's
    // sample does not depend on the clip it is drawn under.
    const int baseX = static_cast<int>(std::floor(minX));
    const int x0 = std::max({baseX, clip.x, 0});
    const int x1 = std::min({static_cast<int>(std::ceil(maxX)), clip.x + clip.width, target.width});
    const int y0 = std::max({static_cast<int>(std::floor(minY)), clip.y, 0});
    const int y1 = std::min({static_cast<int>(std::ceil(maxY)), clip.y + clip.height, target.height});
    if (x0 >= x1 || y0 >= y1) return;

    const Rgba8 c = q[0].color;
    const uint32_t first = source.rgbaOrder ? c.r : c.b, third = source.rgbaOrder ? c.b : c.r;
    const Tint tint = TintOf(first | uint32_t(c.g) << 8 | third << 16 | uint32_t(c.a) << 24);
    if (tint.a == 0 && blend != BlendMode::None) return;
    const int64_t ds = std::llround(dsdx * 65536), dt = std::llround(dtdx * 65536);
    const bool tinted = !tint.none;
    const RowFn blitRow = blend == BlendMode::None       ? PickRow<BlendMode::None>(tinted, source.smooth)
                          : blend == BlendMode::Additive ? PickRow<BlendMode::Additive>(tinted, source.smooth)
                                                         : PickRow<BlendMode::Blend>(tinted, source.smooth);

    for (int y = y0; y < y1; ++y) {
        const double py = y + 0.5 - o.y;
        // The columns whose centres fall inside: 0 <= a < 1 and 0 <= b < 1.
        double lo = -1e9, hi = 1e9;
        auto within = [&](double k, double perX) {  // value k at x = o.x, growing perX a pixel
            if (std::abs(perX) < 1e-12) {
                if (k < 0 || k >= 1) hi = lo - 1;
                return;
            }
            double from = -k / perX, to = (1 - k) / perX;
            if (perX < 0) std::swap(from, to);
            lo = std::max(lo, from);
            hi = std::min(hi, to);
        };
        within(aY * py, aX);
        within(bY * py, bX);
        // x + 0.5 - o.x in [lo, hi): the first and last column.
        const int from = std::max(x0, static_cast<int>(std::ceil(lo + o.x - 0.5)));
        const int last = std::min(x1 - 1, static_cast<int>(std::ceil(hi + o.x - 0.5)) - 1);
        if (from > last) continue;

        // Texel position of the base column's centre, less half a texel for the filter's taps.
        const double ab = (baseX + 0.5 - o.x), a = aX * ab + aY * py, b = bX * ab + bY * py;
        const int64_t sBase = std::llround((s0 + sA * a + sB * b - 0.5) * 65536);
        const int64_t tBase = std::llround((t0 + tA * a + tB * b - 0.5) * 65536);
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.pixels) +
                                                    static_cast<size_t>(y) * static_cast<size_t>(target.pitch));
        blitRow(row, from, last, sBase + ds * (from - baseX), tBase + dt * (from - baseX), ds, dt, source, taps, tint);
    }
}

void BlitQuadHalf(const BlitTarget& target, const PixelRect& clip, const BlitSource& source, const Vertex (&q)[4],
                  HalfLayer& scratch) {
    std::vector<uint32_t>& layer = scratch.pixels;
    const int x0 = std::max(clip.x, 0), y0 = std::max(clip.y, 0);
    const int x1 = std::min(clip.x + clip.width, target.width), y1 = std::min(clip.y + clip.height, target.height);
    if (x0 >= x1 || y0 >= y1) return;
    // The layer covers the clip and one more layer pixel all round (the filter's reach), on the
    // grid of even target pixels: layer pixel (i, j) is target pixels (ox + 2i, oy + 2j) on.
    const int ox = (x0 / 2 - 1) * 2, oy = (y0 / 2 - 1) * 2;
    const int lw = (x1 - ox + 1) / 2 + 1, lh = (y1 - oy + 1) / 2 + 1;
    layer.assign(static_cast<size_t>(lw) * static_cast<size_t>(lh), 0);
    Vertex half[4];
    for (int k = 0; k < 4; ++k) {
        half[k] = q[k];
        half[k].position = {(q[k].position.x - static_cast<float>(ox)) * 0.5f, (q[k].position.y - static_cast<float>(oy)) * 0.5f};
    }
    BlitQuad({layer.data(), lw, lh, lw * 4}, {0, 0, lw, lh}, source, half, BlendMode::Blend);

    // Each target pixel from the four layer pixels around its centre, a quarter and three quarters
    // either way on the premultiplied colours: down first (a row of layer pixels, kept at 16 bits a
    // channel), then across.
    const int iFrom = ((x0 - ox) >> 1) - 1, iTo = ((x1 - 1 - ox) >> 1) + 1;  // the layer columns read
    std::vector<uint16_t>& down = scratch.down;
    down.resize(static_cast<size_t>(iTo - iFrom + 1) * 4 + 16);
    for (int y = y0; y < y1; ++y) {
        const int j = (y - oy) >> 1, near = (y - oy) & 1 ? j + 1 : j - 1;
        const uint32_t* main = layer.data() + static_cast<size_t>(j) * static_cast<size_t>(lw);
        const uint32_t* other = layer.data() + static_cast<size_t>(near) * static_cast<size_t>(lw);
        DownRow(main + iFrom, other + iFrom, iTo - iFrom + 1, down.data());
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.pixels) +
                                                    static_cast<size_t>(y) * static_cast<size_t>(target.pitch));
        AcrossRow(down.data(), iFrom, ox, x0, x1, row);
    }
}

void BlendFill(const BlitTarget& target, const PixelRect& rect, uint32_t color) {
    uint32_t lo, hi;
    Premultiply(color, lo, hi);
    const uint32_t pre = lo | hi << 8, inv = 255 - (color >> 24);
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.pixels) +
                                                    static_cast<size_t>(y) * static_cast<size_t>(target.pitch)) + rect.x;
#if defined(__x86_64__)
        if (HasAvx2()) {
            BlendFill4(row, rect.width, pre, inv);
            continue;
        }
#endif
        for (int x = 0; x < rect.width; ++x) row[x] = Over(row[x], pre, inv);
    }
}

}  // namespace ws
