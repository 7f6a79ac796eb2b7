// SPDX-License-Identifier: MIT
#include "indexed_store.h"

// x86 chooses the byte shuffles by CPU at run time; elsewhere the rows are stored by lookups.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace toolkit {

namespace {

// One table lookup a pixel, whatever the CPU and the colours.
void StoreIndexedByLookup(const std::uint8_t* in, std::size_t size, const IndexedColors& colors,
                          Pixel* out)
{
    for (std::size_t i = 0; i < size; ++i) {
        const Pixel pixel = colors[in[i]];
        out[i] = pixel == IndexedColors::Keep() ? out[i] : pixel;
    }
}

// A shuffle looks up 16 entries, by the low 4 bits of each index byte, and gives 0 where the byte
// has its top bit set. Indices 0 to 31 plus 0x60 (saturating) keep their low 5 bits below the top
// one, and every index from 32 on gets it: a lookup in each half of the table, chosen by bit 4,
// gives each byte of a pixel, and 0 past the table. The keep byte is looked up turned around (0
// for a pixel that stays), so that past the table is kept too.

#if defined(__x86_64__) || defined(__i386__)

struct Avx2Planes {
    __m256i lo[4];
    __m256i hi[4];
};

__attribute__((target("avx2"))) inline __m256i Look(__m256i lo, __m256i hi, __m256i index,
                                                    __m256i upper)
{
    return _mm256_blendv_epi8(_mm256_shuffle_epi8(lo, index), _mm256_shuffle_epi8(hi, index),
                              upper);
}

// A keep pixel has its sign bit set, and takes what is there.
__attribute__((target("avx2"))) inline void StoreKeeping(__m256i* to, __m256i pixels)
{
    const __m256 now = _mm256_castsi256_ps(_mm256_loadu_si256(to));
    const __m256 fresh = _mm256_castsi256_ps(pixels);
    _mm256_storeu_si256(to, _mm256_castps_si256(_mm256_blendv_ps(fresh, now, fresh)));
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
    const __m256i shifted = _mm256_adds_epu8(index, _mm256_set1_epi8(0x60));
    const __m256i upper = _mm256_slli_epi16(shifted, 3);
    const __m256i coloured = Look(planes.lo[3], planes.hi[3], shifted, upper);
    const int kept = ~_mm256_movemask_epi8(coloured);
    if (kept == -1) {
        return;
    }
    const __m256i keep = _mm256_cmpeq_epi8(coloured, _mm256_setzero_si256());
    const __m256i blue = Look(planes.lo[0], planes.hi[0], shifted, upper);
    const __m256i green = Look(planes.lo[1], planes.hi[1], shifted, upper);
    const __m256i red = Look(planes.lo[2], planes.hi[2], shifted, upper);
    const __m256i low = _mm256_unpacklo_epi8(blue, green);
    const __m256i high = _mm256_unpackhi_epi8(blue, green);
    const __m256i lowTop = _mm256_unpacklo_epi8(red, keep);
    const __m256i highTop = _mm256_unpackhi_epi8(red, keep);
    auto* const to = reinterpret_cast<__m256i*>(out);
    if (kept == 0) {
        _mm256_storeu_si256(to, _mm256_unpacklo_epi16(low, lowTop));
        _mm256_storeu_si256(to + 1, _mm256_unpackhi_epi16(low, lowTop));
        _mm256_storeu_si256(to + 2, _mm256_unpacklo_epi16(high, highTop));
        _mm256_storeu_si256(to + 3, _mm256_unpackhi_epi16(high, highTop));
        return;
    }
    StoreKeeping(to, _mm256_unpacklo_epi16(low, lowTop));
    StoreKeeping(to + 1, _mm256_unpackhi_epi16(low, lowTop));
    StoreKeeping(to + 2, _mm256_unpacklo_epi16(high, highTop));
    StoreKeeping(to + 3, _mm256_unpackhi_epi16(high, highTop));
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
        planes.hi[b] = _mm256_broadcastsi128_si256(hi);
    }
    // The keep byte turned around: 0 where the pixel stays, as for the indices past the table.
    planes.lo[3] = _mm256_xor_si256(planes.lo[3], _mm256_set1_epi8(-1));
    planes.hi[3] = _mm256_xor_si256(planes.hi[3], _mm256_set1_epi8(-1));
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
#if defined(__x86_64__) || defined(__i386__)
    if (const IndexedColors::Planes* planes = colors.SmallPlanes();
        planes != nullptr && size >= 32 && CpuHasAvx2()) {
        StoreShuffled(in, size, *planes, out);
        return;
    }
#endif
    StoreIndexedByLookup(in, size, colors, out);
}

} // namespace toolkit
