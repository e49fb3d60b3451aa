/*
 * Counts fully transparent pixels and turns such a count into a signed percentage. CountZeroAlpha
 * picks the widest routine the processor can run, and each routine passes the pixels left over
 * from its blocks to the next narrower one, down to the scalar loop. The count therefore does not
 * depend on the path taken.
 */
#include "game/paint/alpha_measure.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace ws {

namespace {

int64_t CountScalar(const uint32_t* pixels, size_t n) {
    int64_t total = 0;
    // Alpha is the top byte, so a word below 0x01000000 has alpha 0 whatever its colour.
    for (size_t i = 0; i < n; ++i) total += pixels[i] < 0x01000000u;
    return total;
}

#if defined(__SSE2__)
// The lanes count down by one per match (a match compares as all ones). The scan is bound by
// how fast memory delivers, so the work per byte must stay below a plain read's: two
// independent sums, and 32-byte compares where the processor has them.
constexpr size_t kChunk = size_t{1} << 28;  // pixels a 32-bit lane can count without overflowing

int64_t CountSse2(const uint32_t* pixels, size_t n) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i zero = _mm_setzero_si128();
    int64_t total = 0;
    size_t i = 0;
    while (i + 8 <= n) {
        // A chunk ends before a lane can overflow; its sums then move to the 64-bit total and the
        // next chunk starts from zero lanes.
        const size_t end = i + ((n - i) < kChunk ? (n - i) : kChunk);
        __m128i a = zero, b = zero;
        for (; i + 8 <= end; i += 8) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i + 4));
            a = _mm_add_epi32(a, _mm_cmpeq_epi32(_mm_and_si128(p, alpha), zero));
            b = _mm_add_epi32(b, _mm_cmpeq_epi32(_mm_and_si128(q, alpha), zero));
        }
        alignas(16) int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi32(a, b));
        total -= int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
    }
    return total + CountScalar(pixels + i, n - i);
}

// The attribute allows AVX2 instructions here even in a build for plain SSE2, so call this only
// once HasAvx2 has returned true.
__attribute__((target("avx2"))) int64_t CountAvx2(const uint32_t* pixels, size_t n) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i zero = _mm256_setzero_si256();
    int64_t total = 0;
    size_t i = 0;
    while (i + 16 <= n) {
        const size_t end = i + ((n - i) < kChunk ? (n - i) : kChunk);
        __m256i a = zero, b = zero;
        for (; i + 16 <= end; i += 16) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
            const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i + 8));
            a = _mm256_add_epi32(a, _mm256_cmpeq_epi32(_mm256_and_si256(p, alpha), zero));
            b = _mm256_add_epi32(b, _mm256_cmpeq_epi32(_mm256_and_si256(q, alpha), zero));
        }
        alignas(32) int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi32(a, b));
        for (int32_t l : lanes) total -= l;
    }
    // At most 15 pixels remain, fewer than one block of this loop.
    return total + CountSse2(pixels + i, n - i);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

int64_t CountZeroAlpha(const uint32_t* pixels, size_t n) {
#if defined(__SSE2__)
    return HasAvx2() ? CountAvx2(pixels, n) : CountSse2(pixels, n);
#else
    return CountScalar(pixels, n);
#endif
}

float TransparencyMeasure(int64_t zeroAlpha, int64_t pixelCount) {
    // An empty canvas reads 0, the same as a half transparent one, and never reaches the division.
    if (pixelCount <= 0) return 0;
    // With 19 of 100 pixels transparent, s is 19 - 81 = -62 and the result is -62 / 400 * 100 * 4
    // = -62.
    const int64_t s = zeroAlpha - (pixelCount - zeroAlpha);
    return static_cast<float>(s) / static_cast<float>(pixelCount * 4) * 100.0f * 4.0f;
}

}  // namespace ws
