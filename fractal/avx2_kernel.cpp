// SPDX-License-Identifier: MIT
// Compiled with -mavx2 -mfma; run only where CpuHasAvx2Fma() says so. It calls no inline function
// that other files share, so the linker cannot pick its AVX copy of one for them.
#include "fractal/avx2_kernel.h"

#include "fractal/burning_ship.h"

#include <immintrin.h>

// Why a count from this path equals the 80-bit one
//
// u = 2^-53 and v = 2^-64 are the unit roundoffs of double and extended: rounding a real s to
// nearest errs by at most u|s| (v|s|), plus 2^-1075 in the double subnormal range, a crumb that
// every margin below absorbs. The SSE state is set to round to nearest with subnormals kept, so
// every double operation, and every FMA as a whole, rounds once.
//
// Both orbits start at z1 = c: the first step from 0 is exact in every precision. From there the
// lane runs the double orbit (x, y) and keeps a bound E with |x - xe| <= E and |y - ye| <= E,
// where (xe, ye) is the orbit EscapeCountAt stores; E = 0 at z1. Each iteration computes
//   G   = 2E(|x| + |y| + E), which bounds |(x² + y²) - (xe² + ye²)| and how far the exact map moves
//         the two points apart in each coordinate: x² - xe² = dx(2x - dx), and
//         ||2xy| - |2 xe ye|| <= 2|dx y + x dy - dx dy|;
//   En  = fma(|x| + |y| + E, E(2 + 2^-46), 96u). E is 0 (then En = 96u exactly) or at least 2^-47,
//         so each of the four roundings keeps the value above (1 - u) times its exact one and
//         En >= G(1 + 11u) + 95u;
//   Td  = fma(x, x, y y) and gap = Td - 16. Rounding is monotone and En is a double, so gap < -En
//         means Td - 16 < -En exactly, and gap > En means Td - 16 > En.
//
// Test. The 80-bit test value Te = RN64(RN64(xe²) + RN64(ye²)) lies within a factor 1 +- 2.0001v
// of xe² + ye², and x² + y² lies within Td(1 + 2.0002u) and Td(1 - 2u).
//   gap < -En: xe² + ye² <= Td(1 + 2.0002u) + G < 16 - 62u, so Te < 16: the 80-bit loop steps too.
//   gap > En:  xe² + ye² >= Td(1 - 2u) - G > 16 + 62u, so Te >= 16: the 80-bit loop stops at the
//              same k. (Td = +inf happens only at z1, where G = 0 and x² + y² > 2^1023.)
//   Otherwise the lane cannot tell, and hands its point over.
//
// Step. It follows gap < -En only, so x² + y² < 16(1 + 2.0003u), xe² + ye² < 16(1 + 2.0001v) and,
// from the test at z1, |cx|, |cy| < 4.0001. The double step x' = RN(RN(x² - RN(y²)) + cx),
// y' = RN(2|x||y| + cy) lies within u(3 * 16.0001 + 4.0001) and u(16.0001 + 4.0001) of the exact
// map at (x, y); the 80-bit step (three extended roundings, then the one to double) within
// 52.01v + 20.002u and 36.01v + 20.002u of the exact map at (xe, ye). Hence
//   |x' - xe'| <= G + 72.04u <= En  and  |y' - ye'| <= G + 40.01u <= En,
// and En is the next E. So every decided test is the 80-bit test, and a lane whose tests were all
// decided ends with the 80-bit count. A NaN or an infinity in gap or En fails both comparisons and
// hands the point over; so does every point whose orbits come too close to the escape bound.

namespace fractal {

namespace {

constexpr int kLanes = 4;
// Groups of four lanes in flight together, so that the FMA units are not waiting on one chain.
constexpr int kGroups = 2;
constexpr int kBlock = kLanes * kGroups;
static_assert(kBlock <= 8, "a block's counts fit one 64-bit word");
constexpr auto kBlockPoints = static_cast<std::size_t>(kBlock);
// A point that escapes at the first test, for the lanes past the end of the row.
constexpr double kFarAway = 1024.0;

// The 80-bit rounding mode's counterpart: round to nearest, no flush to zero, exceptions masked,
// flags clear. The caller's state, flags included, comes back at the end.
class SseNearest {
public:
    SseNearest() : saved_(_mm_getcsr()) { _mm_setcsr(0x1F80U); }
    ~SseNearest() { _mm_setcsr(saved_); }
    SseNearest(const SseNearest&) = delete;
    SseNearest& operator=(const SseNearest&) = delete;
    SseNearest(SseNearest&&) = delete;
    SseNearest& operator=(SseNearest&&) = delete;

private:
    unsigned saved_;
};

// Four points in flight. A lane stays active while its tests say "inside"; escaped marks the
// lanes whose last test proved the escape. Inactive lanes keep computing, unread.
struct Lanes {
    __m256d cx;
    __m256d x;
    __m256d y;
    __m256d bound;
    __m256d active;
    __m256d escaped;
    __m256i steps;
};

Lanes Start(const double* cx, __m256d cy)
{
    const __m256d c = _mm256_loadu_pd(cx);
    const __m256d zero = _mm256_setzero_pd();
    return {
        c, c, cy, zero, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), zero, _mm256_set1_epi64x(1)};
}

// One test and one step of the map, with the bound carried along (see above); the lanes still
// active, as a mask.
inline __m256d Advance(Lanes& lanes, __m256d cy)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d yy = _mm256_mul_pd(lanes.y, lanes.y);
    const __m256d gap = _mm256_sub_pd(_mm256_fmadd_pd(lanes.x, lanes.x, yy), _mm256_set1_pd(16.0));
    const __m256d ax = _mm256_andnot_pd(sign, lanes.x);
    const __m256d ay = _mm256_andnot_pd(sign, lanes.y);
    const __m256d reach = _mm256_add_pd(_mm256_add_pd(ax, ay), lanes.bound);
    const __m256d growth = _mm256_mul_pd(lanes.bound, _mm256_set1_pd(2.0 + 0x1p-46));
    const __m256d next = _mm256_fmadd_pd(reach, growth, _mm256_set1_pd(96 * 0x1p-53));
    const __m256d inside = _mm256_cmp_pd(gap, _mm256_xor_pd(next, sign), _CMP_LT_OQ);
    const __m256d outside = _mm256_cmp_pd(gap, next, _CMP_GT_OQ);
    lanes.escaped = _mm256_or_pd(lanes.escaped, _mm256_and_pd(outside, lanes.active));
    lanes.active = _mm256_and_pd(inside, lanes.active);
    lanes.steps = _mm256_sub_epi64(lanes.steps, _mm256_castpd_si256(lanes.active));
    lanes.x = _mm256_add_pd(_mm256_fmsub_pd(lanes.x, lanes.x, yy), lanes.cx);
    lanes.y = _mm256_fmadd_pd(_mm256_add_pd(ax, ax), ay, cy);
    lanes.bound = next;
    return lanes.active;
}

// Lanes that ran to the cap or stopped at a proved escape.
__m256d Known(const Lanes& lanes)
{
    return _mm256_or_pd(lanes.escaped, lanes.active);
}

// The four counts as bytes: the known lanes' steps, kHandedOver for the others.
unsigned CountBytes(const Lanes& lanes)
{
    const __m256d handedOver = _mm256_castsi256_pd(_mm256_set1_epi64x(kHandedOver));
    const __m256i counts = _mm256_castpd_si256(
        _mm256_blendv_pd(handedOver, _mm256_castsi256_pd(lanes.steps), Known(lanes)));
    const __m128i low = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(counts, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
    const __m128i words = _mm_packus_epi32(low, low);
    return static_cast<unsigned>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

using Block = Lanes[kGroups];

// Every lane to its count, or until all stop.
inline void Run(Block& block, __m256d cy)
{
    for (int k = 1; k < kStepCap; ++k) {
        __m256d going = _mm256_setzero_pd();
#pragma GCC unroll 4
        for (Lanes& lanes : block) {
            going = _mm256_or_pd(going, Advance(lanes, cy));
        }
        if (_mm256_movemask_pd(going) == 0) {
            return;
        }
    }
}

// Writes the counts of the block's first count lanes; returns how many of them were handed over.
// Every group's results come out at once, so that the lanes can stay in registers throughout.
inline int Store(const Block& block, std::uint8_t* counts, int count)
{
    std::uint64_t bytes = 0;
    unsigned known = 0;
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
        bytes |= std::uint64_t{CountBytes(block[g])} << (32U * static_cast<unsigned>(g));
        known |= static_cast<unsigned>(_mm256_movemask_pd(Known(block[g])))
                 << (4U * static_cast<unsigned>(g));
    }
    for (int i = 0; i < count; ++i) {
        counts[i] = static_cast<std::uint8_t>(bytes >> (8U * static_cast<unsigned>(i)));
    }
    return __builtin_popcount(~known & ((1U << static_cast<unsigned>(count)) - 1U));
}

// kBlock points from cx, the first count of them real. Inlined into the row loop, since a call per
// eight points costs more than it saves.
__attribute__((always_inline)) inline int Counts(const double* cx, __m256d cy, std::uint8_t* counts,
                                                 int count)
{
    Block block;
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
        block[g] = Start(cx + static_cast<std::ptrdiff_t>(g) * kLanes, cy);
    }
    Run(block, cy);
    return Store(block, counts, count);
}

} // namespace

std::size_t Avx2EscapeCounts(const double* cx, std::size_t n, double cy, std::uint8_t* counts)
{
    const SseNearest nearest;
    const __m256d cyLanes = _mm256_set1_pd(cy);
    std::size_t handed = 0;
    std::size_t i = 0;
    for (; i + kBlockPoints <= n; i += kBlockPoints) {
        handed += static_cast<std::size_t>(Counts(cx + i, cyLanes, counts + i, kBlock));
    }
    if (i < n) {
        double tail[kBlock];
        for (std::size_t lane = 0; lane < kBlockPoints; ++lane) {
            tail[lane] = i + lane < n ? cx[i + lane] : kFarAway;
        }
        handed +=
            static_cast<std::size_t>(Counts(tail, cyLanes, counts + i, static_cast<int>(n - i)));
    }
    return handed;
}

} // namespace fractal
