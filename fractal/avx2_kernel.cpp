// SPDX-License-Identifier: MIT
// Compiled with -mavx2 -mfma; run only where CpuHasAvx2Fma() says so. It calls no inline function
// that files for any CPU share, so the linker cannot pick its AVX copy of one for them.
#include "fractal/avx2_kernel.h"

#include "fractal/burning_ship.h"
#include "fractal/step_cap.h"
#include "sse_nearest.h"

#include <immintrin.h>

#include <array>
#include <cstring>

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
//   En  = fma(|x| + |y| + E, E(2 + 2^-46), 96u) from the second point on, 96u at z1 (where G = 0).
//         Past z1, E >= 96u, so each of the four roundings keeps the value above (1 - u) times its
//         exact one and En >= G(1 + 11u) + 95u;
//   s   = fma(y, y, -16) and gap = fma(x, x, s). Rounding is monotone and En is a double, so
//         gap < -En means x² + s < -En exactly, and gap > En means x² + s > En.
//
// Test. The 80-bit test value Te = RN64(RN64(xe²) + RN64(ye²)) lies within a factor 1 +- 2.0001v
// of xe² + ye². The rounding of s errs by at most u|y² - 16|.
//   gap < -En: then s < 0, so y² < 16 and s >= y² - 16 - 16u; x² + y² - 16 < -En + 16u, and
//              xe² + ye² < 16 - En + 16u + G < 16 - 79u, so Te < 16: the 80-bit loop steps too.
//   gap > En:  s <= (y² - 16)(1 + u) when y² >= 16 and s <= (y² - 16)(1 - u) below, so
//              x² + y² - 16 > En/(1 + u) - 16u, and xe² + ye² >= x² + y² - G > 16 + 78u, so
//              Te >= 16: the 80-bit loop stops at the same k. (s or gap may overflow to +inf only
//              at z1, where both orbits are c and gap > En is then true of c itself.)
//   Otherwise the lane cannot tell, and hands its point over.
// At z1 the two comparisons are made as such, so that a NaN fails both and hands the point over.
// Past z1 an active lane holds finite values (below), and the tests read the signs of
// RN(gap + En) and RN(En - gap): a sum of doubles is zero or at least 2^-1074 in magnitude, so its
// rounding keeps its sign, and an exact zero is +0, which decides neither way.
//
// Step. It follows gap < -En only, so x² + y² < 16, xe² + ye² < 16 - 79u, E < 16 (gap >= -16)
// and, from the test at z1, |cx|, |cy| < 4. The double step
//   x' = fma(x, x, -fma(y, y, -cx)): the inner rounding errs by u|y² - cx| <= 20u, the outer by
//        u(20 + 20u): 40.0001u from the exact map at (x, y);
//   y' = fma(2|x|, |y|, cy) (2|x| is exact): one rounding of a value below 20, 20u.
// The 80-bit step (three extended roundings, then the one to double) lies within 52.01v + 20.002u
// and 36.01v + 20.002u of the exact map at (xe, ye). Hence
//   |x' - xe'| <= G + 60.01u <= En  and  |y' - ye'| <= G + 40.01u <= En,
// and En is the next E. So every decided test is the 80-bit test, and a lane whose tests were all
// decided ends with the 80-bit count; a point whose orbits come too close to the escape bound is
// handed over.
//
// Any view, any step cap. Nothing above depends on where c lies or on how many steps run:
//  - z1 = c is exact for every double c, and |cx|, |cy| < 4 come from the test at z1 that let the
//    lane go on, not from the button's part of the plane;
//  - the step's bounds hold at each step on their own, from |z|² < 16 then, so they chain over any
//    number of steps; a c of a deep view may be small or subnormal, which the crumb covers;
//  - E only grows: over a long orbit it may reach +inf, and then RN(gap + En) and RN(En - gap) are
//    both +inf, so the lane decides neither way and hands its point over. reach >= E > 0 and
//    E(2 + 2^-46) > 0, so En is never NaN, and an active lane's x and y stay finite;
//  - the lanes past a row's end start at 1024 and escape at the first test whatever the cap.
// What the cap changes is the bookkeeping only. The button's counts, at most 30, are four bytes of
// a word, below the byte mark 0xFF; under any cap each lane keeps the step at which it stopped in
// a StepCount (the cap, if it never did), whose mark kHandedOverCount no count reaches. A cap of 1
// needs no test: the lanes Start finds inside take the cap, the others their count 1 or the mark.

namespace fractal {

namespace {

constexpr int kLanes = 4;
// Groups of four lanes in flight together, so that the FMA units are not waiting on one chain.
constexpr int kGroups = 3;
constexpr int kBlock = kLanes * kGroups;
static_assert(kBlock <= 16, "a block's known lanes fit one mask");
constexpr auto kBlockPoints = static_cast<std::size_t>(kBlock);
// A point that escapes at the first test, for the lanes past the end of the row.
constexpr double kFarAway = 1024.0;
// The bound's rounding margin, 96u, and the growth factor of the bound.
constexpr double kMargin = 96 * 0x1p-53;
constexpr double kGrowth = 2.0 + 0x1p-46;

// Four lanes' mask bits as four bytes of 0 or 1, so that one scalar add counts a step of each.
constexpr std::array<std::uint32_t, 16> kSpread = [] {
    std::array<std::uint32_t, 16> spread{};
    for (unsigned m = 0; m < 16; ++m) {
        for (unsigned lane = 0; lane < 4; ++lane) {
            spread[m] |= ((m >> lane) & 1U) << (8U * lane);
        }
    }
    return spread;
}();

// Four points in flight: the double orbit and its bound in vectors, the bookkeeping in scalar
// masks (bit i for lane i), which keeps it off the vector units. A lane stays active while its
// tests say "inside"; escaped marks the lanes whose last test proved the escape. Inactive lanes
// keep computing, unread.
struct Lanes {
    __m256d x;
    __m256d y;
    __m256d bound;
    unsigned active;
    unsigned escaped;
};

// The test at z1 = c and the step from it.
Lanes Start(const double* cx, __m256d cy)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d c = _mm256_loadu_pd(cx);
    const __m256d gap = _mm256_fmadd_pd(c, c, _mm256_fmsub_pd(cy, cy, _mm256_set1_pd(16.0)));
    const __m256d margin = _mm256_set1_pd(kMargin);
    const auto inside = static_cast<unsigned>(
        _mm256_movemask_pd(_mm256_cmp_pd(gap, _mm256_xor_pd(margin, sign), _CMP_LT_OQ)));
    const auto outside =
        static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(gap, margin, _CMP_GT_OQ)));
    const __m256d ax = _mm256_andnot_pd(sign, c);
    const __m256d ay = _mm256_andnot_pd(sign, cy);
    return {_mm256_fmsub_pd(c, c, _mm256_fmsub_pd(cy, cy, c)),
            _mm256_fmadd_pd(_mm256_add_pd(ax, ax), ay, cy), margin, inside, outside};
}

// One test and one step of the map past z1, with the bound carried along (see above).
inline void Advance(Lanes& lanes, const double* cx, __m256d cy)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d gap =
        _mm256_fmadd_pd(lanes.x, lanes.x, _mm256_fmsub_pd(lanes.y, lanes.y, _mm256_set1_pd(16.0)));
    const __m256d ax = _mm256_andnot_pd(sign, lanes.x);
    const __m256d ay = _mm256_andnot_pd(sign, lanes.y);
    const __m256d reach = _mm256_add_pd(_mm256_add_pd(ax, ay), lanes.bound);
    const __m256d growth = _mm256_mul_pd(lanes.bound, _mm256_set1_pd(kGrowth));
    const __m256d next = _mm256_fmadd_pd(reach, growth, _mm256_set1_pd(kMargin));
    const auto inside = static_cast<unsigned>(_mm256_movemask_pd(_mm256_add_pd(gap, next)));
    const auto outside = static_cast<unsigned>(_mm256_movemask_pd(_mm256_sub_pd(next, gap)));
    lanes.escaped |= lanes.active & outside;
    lanes.active &= inside;
    lanes.x =
        _mm256_fmsub_pd(lanes.x, lanes.x, _mm256_fmsub_pd(lanes.y, lanes.y, _mm256_loadu_pd(cx)));
    lanes.y = _mm256_fmadd_pd(_mm256_add_pd(ax, ax), ay, cy);
    lanes.bound = next;
}

// The button's counts, below 0xFF: four lanes' steps as the bytes of one word, so that one scalar
// add counts a step of each.
struct ByteSteps {
    using Count = std::uint8_t;
    std::uint32_t counts;

    static ByteSteps Start(unsigned inside, int /*stepCap*/)
    {
        return {kSpread[15] + kSpread[inside]};
    }
    void Step(unsigned /*before*/, unsigned after, int /*k*/) { counts += kSpread[after]; }
    // A count's byte or 0xFF is 0xFF.
    void Write(unsigned proved, Count* out) const
    {
        const std::uint32_t word = counts | (kSpread[~proved & 15U] * 0xFFU);
        std::memcpy(out, &word, sizeof word);
    }
};

// Counts under any cap: the step at which each lane stopped, the cap for one that never did.
// Each lane stops once, so the branch is rarely taken.
struct WideSteps {
    using Count = StepCount;
    Count counts[kLanes]; // no std::array, whose members other files share

    static WideSteps Start(unsigned inside, int stepCap)
    {
        WideSteps steps{};
        for (unsigned lane = 0; lane < kLanes; ++lane) {
            steps.counts[lane] = ((inside >> lane) & 1U) != 0 ? static_cast<Count>(stepCap) : 1U;
        }
        return steps;
    }
    void Step(unsigned before, unsigned after, int k)
    {
        for (unsigned stopped = before & ~after; stopped != 0; stopped &= stopped - 1) {
            counts[__builtin_ctz(stopped)] = static_cast<Count>(k);
        }
    }
    void Write(unsigned proved, Count* out) const
    {
        for (unsigned lane = 0; lane < kLanes; ++lane) {
            out[lane] = ((proved >> lane) & 1U) != 0 ? counts[lane] : kHandedOverCount;
        }
    }
};

using Block = Lanes[kGroups];
template <typename Steps> using BlockSteps = Steps[kGroups];

// Every lane to its count, at most stepCap, or until all stop.
template <typename Steps>
inline void Run(Block& block, BlockSteps<Steps>& steps, const double* cx, __m256d cy, int stepCap)
{
    unsigned going = 0;
#pragma GCC unroll 4
    for (const Lanes& lanes : block) {
        going |= lanes.active;
    }
    for (int k = 2; going != 0 && k < stepCap; ++k) {
        going = 0;
#pragma GCC unroll 4
        for (int g = 0; g < kGroups; ++g) {
            const unsigned before = block[g].active;
            Advance(block[g], cx + static_cast<std::ptrdiff_t>(g) * kLanes, cy);
            steps[g].Step(before, block[g].active, k);
            going |= block[g].active;
        }
    }
}

// Writes the counts of the block's first count lanes: the known lanes' steps, the mark of a count
// handed over for the others; returns how many of them were handed over.
template <typename Steps>
inline int Store(const Block& block, const BlockSteps<Steps>& steps, typename Steps::Count* counts,
                 int count)
{
    typename Steps::Count out[kBlock];
    unsigned known = 0;
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
        const unsigned proved = block[g].escaped | block[g].active;
        steps[g].Write(proved, out + static_cast<std::ptrdiff_t>(g) * kLanes);
        known |= proved << (4U * static_cast<unsigned>(g));
    }
    std::memcpy(counts, out, static_cast<std::size_t>(count) * sizeof out[0]);
    return __builtin_popcount(~known & ((1U << static_cast<unsigned>(count)) - 1U));
}

// kBlock points from cx, the first count of them real. Inlined into the row loop, since a call per
// block costs more than it saves.
template <typename Steps>
__attribute__((always_inline)) inline int
Counts(const double* cx, __m256d cy, typename Steps::Count* counts, int count, int stepCap)
{
    Block block;
    BlockSteps<Steps> steps;
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
        block[g] = Start(cx + static_cast<std::ptrdiff_t>(g) * kLanes, cy);
        steps[g] = Steps::Start(block[g].active, stepCap);
    }
    Run(block, steps, cx, cy, stepCap);
    return Store(block, steps, counts, count);
}

template <typename Steps>
__attribute__((always_inline)) inline std::size_t
RowCounts(const double* cx, std::size_t n, double cy, int stepCap, typename Steps::Count* counts)
{
    const SseNearest nearest;
    const __m256d cyLanes = _mm256_set1_pd(cy);
    std::size_t handed = 0;
    std::size_t i = 0;
    for (; i + kBlockPoints <= n; i += kBlockPoints) {
        handed +=
            static_cast<std::size_t>(Counts<Steps>(cx + i, cyLanes, counts + i, kBlock, stepCap));
    }
    if (i < n) {
        double tail[kBlock];
        for (std::size_t lane = 0; lane < kBlockPoints; ++lane) {
            tail[lane] = i + lane < n ? cx[i + lane] : kFarAway;
        }
        handed += static_cast<std::size_t>(
            Counts<Steps>(tail, cyLanes, counts + i, static_cast<int>(n - i), stepCap));
    }
    return handed;
}

} // namespace

std::size_t Avx2EscapeCounts(const double* cx, std::size_t n, double cy, std::uint8_t* counts)
{
    return RowCounts<ByteSteps>(cx, n, cy, kStepCap, counts);
}

// A cap of 1 needs no special case: the lanes that Start finds inside have their count, the cap.
std::size_t Avx2StepCounts(const double* cx, std::size_t n, double cy, int stepCap,
                           StepCount* counts)
{
    return RowCounts<WideSteps>(cx, n, cy, stepCap, counts);
}

} // namespace fractal
