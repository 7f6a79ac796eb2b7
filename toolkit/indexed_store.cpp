// SPDX-License-Identifier: MIT
#include "indexed_store.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define BURNING_SHIP_STORE_AVX2 1
#include <immintrin.h>
#elif defined(__aarch64__)
#define BURNING_SHIP_STORE_NEON 1
#include <arm_neon.h>
#endif

namespace toolkit {

void StoreIndexedByLookup(const std::uint8_t* in, std::size_t size, const IndexedColors& colors,
                          Pixel* out)
{
    for (std::size_t i = 0; i < size; ++i) {
        const Pixel pixel = colors[in[i]];
        out[i] = pixel == IndexedColors::Keep() ? out[i] : pixel;
    }
}

namespace {

// The shuffles look up 16 entries at a time. An index i below 32 picks byte lo[i] of the table's
// first half, or, from 16 on, lo[i - 16] ^ (lo ^ hi)[i - 16] = hi[i - 16]: the second shuffle's
// index i - 16 wraps past 127 below 16, and a shuffle gives 0 there. The keep byte (the top one of
// a pixel) is 0xFF for indices from 32 on, whose other bytes do not matter.

#if BURNING_SHIP_STORE_AVX2

struct Avx2Planes {
    __m256i lo[4];
    __m256i mixed[4];
};

__attribute__((target("avx2"))) inline __m256i Look(__m256i lo, __m256i mixed, __m256i index,
                                                    __m256i upper)
{
    return _mm256_xor_si256(_mm256_shuffle_epi8(lo, index), _mm256_shuffle_epi8(mixed, upper));
}

// The 32 pixels of indices in[0 .. 31] to out[0 .. 31].
__attribute__((target("avx2"))) inline void Store32(const Avx2Planes& planes,
                                                    const std::uint8_t* in, Pixel* out)
{
    // Dwords 0, 2, 4, 6 to the low lane and 1, 3, 5, 7 to the high one: the in-lane unpacks
    // below then put the pixels in order.
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i index = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), order);
    const __m256i upper = _mm256_sub_epi8(index, _mm256_set1_epi8(16));
    const __m256i within = _mm256_cmpeq_epi8(_mm256_min_epu8(index, _mm256_set1_epi8(31)), index);
    const __m256i keep = _mm256_or_si256(Look(planes.lo[3], planes.mixed[3], index, upper),
                                         _mm256_cmpeq_epi8(within, _mm256_setzero_si256()));
    const int kept = _mm256_movemask_epi8(keep);
    if (kept == -1) {
        return;
    }
    const __m256i blue = Look(planes.lo[0], planes.mixed[0], index, upper);
    const __m256i green = Look(planes.lo[1], planes.mixed[1], index, upper);
    const __m256i red = Look(planes.lo[2], planes.mixed[2], index, upper);
    const __m256i low = _mm256_unpacklo_epi8(blue, green);
    const __m256i high = _mm256_unpackhi_epi8(blue, green);
    const __m256i lowTop = _mm256_unpacklo_epi8(red, keep);
    const __m256i highTop = _mm256_unpackhi_epi8(red, keep);
    const __m256i pixels[4] = {
        _mm256_unpacklo_epi16(low, lowTop), _mm256_unpackhi_epi16(low, lowTop),
        _mm256_unpacklo_epi16(high, highTop), _mm256_unpackhi_epi16(high, highTop)};
    auto* const to = reinterpret_cast<__m256i*>(out);
    if (kept == 0) {
        for (int i = 0; i < 4; ++i) {
            _mm256_storeu_si256(to + i, pixels[i]);
        }
        return;
    }
    // A keep pixel has its sign bit set, and takes what is there.
    for (int i = 0; i < 4; ++i) {
        const __m256 now = _mm256_castsi256_ps(_mm256_loadu_si256(to + i));
        const __m256 pixel = _mm256_castsi256_ps(pixels[i]);
        _mm256_storeu_si256(to + i, _mm256_castps_si256(_mm256_blendv_ps(pixel, now, pixel)));
    }
}

// size >= 32. The last 32 pixels may overlap the ones before: storing a pixel twice gives it the
// same value.
__attribute__((target("avx2"))) void StoreShuffled(const std::uint8_t* in, std::size_t size,
                                                   const IndexedColors::Planes& bytes, Pixel* out)
{
    Avx2Planes planes{};
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes[b].data()));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes[b].data() + 16));
        planes.lo[b] = _mm256_broadcastsi128_si256(lo);
        planes.mixed[b] = _mm256_broadcastsi128_si256(_mm_xor_si128(lo, hi));
    }
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        Store32(planes, in + i, out + i);
    }
    if (i < size) {
        Store32(planes, in + size - 32, out + size - 32);
    }
}

bool CpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

} // namespace

void StoreIndexed(const std::uint8_t* in, std::size_t size, const IndexedColors& colors, Pixel* out)
{
#if BURNING_SHIP_STORE_AVX2
    if (const IndexedColors::Planes* planes = colors.SmallPlanes();
        planes != nullptr && size >= 32 && CpuHasAvx2()) {
        StoreShuffled(in, size, *planes, out);
        return;
    }
#endif
    StoreIndexedByLookup(in, size, colors, out);
}

} // namespace toolkit
