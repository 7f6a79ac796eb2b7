// SPDX-License-Identifier: MIT
// The fast path for every CPU, in the compiler's vector types: two doubles to a vector, which GCC
// and Clang turn into SSE2 on x86 and Advanced SIMD on AArch64. Each multiply and each add rounds
// on its own: the file is compiled without contraction into FMAs (-ffp-contract=off on the
// library), and the bound below is derived for separate roundings.
#include "fractal/fast_path.h"

#include "fractal/burning_ship.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#elif !defined(__aarch64__)
#include <cfenv>
#endif

// Why a count from this path equals the 80-bit one
//
// u = 2^-53 and v = 2^-64 are the unit roundoffs of double and extended: rounding a real s to
// nearest errs by at most u|s| (v|s|), plus 2^-1075 in the double subnormal range, a crumb that
// every margin below absorbs. The rounding state is set to round to nearest with subnormals kept,
// so that every double operation rounds once, to nearest.
//
// Both orbits start at z1 = c: the first step from 0 is exact in every precision. From there the
// lane runs the double orbit (x, y) and keeps a bound E with |x - xe| <= E and |y - ye| <= E,
// where (xe, ye) is the orbit EscapeCountAt stores; E = 0 at z1. Each iteration computes
//   G   = 2E(|x| + |y| + E), which bounds |(x² + y²) - (xe² + ye²)| and how far the exact map moves
//         the two points apart in each coordinate: x² - xe² = dx(2x - dx), and
//         ||2xy| - |2 xe ye|| <= 2|dx y + x dy - dx dy|;
//   En  = RN(RN(RN(RN(|x| + |y|) + E) * RN(E(2 + 2^-46))) + 96u). E is 0 (then En = 96u exactly)
//         or at least 96u, so no rounding leaves the normal range, and each of the first four
//         keeps its value above (1 - u) times the exact one: the product is at least
//         G(1 + 2^-47)(1 - u)^4 >= G(1 + 59u), and En >= G(1 + 11u) + 95u;
//   Td  = RN(RN(x²) + RN(y²)), within a factor (1 +- u)² of x² + y², and gap = RN(Td - 16).
//         Rounding is monotone and -En and En are doubles, so gap < -En means Td - 16 < -En
//         exactly, and gap > En means Td - 16 > En.
//
// Test. The 80-bit test value Te = RN64(RN64(xe²) + RN64(ye²)) lies within a factor 1 +- 2.0001v
// of xe² + ye², and x² + y² lies between Td(1 - 2.0001u) and Td(1 + 2.0001u).
//   gap < -En: xe² + ye² <= Td(1 + 2.0001u) + G < 16 - En + 32.002u + G < 16 - 62u, so Te < 16:
//              the 80-bit loop steps too.
//   gap > En:  xe² + ye² >= Td(1 - 2.0001u) - G > (16 + En)(1 - 2.0001u) - G > 16 + 62u, so
//              Te >= 16: the 80-bit loop stops at the same k. (Td = +inf happens only at z1,
//              where G = 0 and x² + y² > 2^1023.)
//   Otherwise the lane cannot tell, and hands its point over.
//
// Step. It follows gap < -En only, so x² + y² < 16(1 + 2.0001u), xe² + ye² < 16(1 + 2.0001v)
// and, from the test at z1, |cx|, |cy| < 4.0001. The double step
//   x' = RN(RN(RN(x²) - RN(y²)) + cx): the squares err by u(x² + y²) <= 16.0001u together, the
//        difference by u * 16.0002, the sum by u * 20.0003: 52.001u from the exact map at (x, y);
//   y' = RN(RN(2|x| |y|) + cy) (2|x| is exact): u * 16.0001 + u * 20.0002 = 36.001u.
// The 80-bit step (its extended roundings, then the one to double) lies within 52.01v + 20.002u
// and 36.01v + 20.002u of the exact map at (xe, ye). Hence
//   |x' - xe'| <= G + 72.01u <= En  and  |y' - ye'| <= G + 56.01u <= En,
// and En is the next E. So every decided test is the 80-bit test, and a lane whose tests were all
// decided ends with the 80-bit count. A NaN or an infinity in gap or En fails both comparisons and
// hands the point over; so does every point whose orbits come too close to the escape bound.

namespace fractal {

#if (defined(__i386__) || defined(__x86_64__)) && !defined(__SSE2__)

std::size_t PortableEscapeCounts(const double* /*cx*/, std::size_t n, double /*cy*/,
                                 std::uint8_t* counts)
{
    std::memset(counts, kHandedOver, n);
    return n;
}

#else

namespace {

using Doubles = double __attribute__((vector_size(16)));
// Comparison results (all ones or zero per lane) and step counts.
using Bits = std::int64_t __attribute__((vector_size(16)));
constexpr int kLanes = static_cast<int>(sizeof(Doubles) / sizeof(double));
// Vectors in flight together, so that the arithmetic units are not waiting on one chain.
constexpr int kGroups = 2;
constexpr int kBlock = kLanes * kGroups;
constexpr auto kBlockPoints = static_cast<std::size_t>(kBlock);
// A point that escapes at the first test, for the lanes past the end of the row.
constexpr double kFarAway = 1024.0;

// The 80-bit rounding mode's counterpart for doubles: round to nearest, subnormals neither
// flushed nor read as zero, exceptions masked. The caller's state, flags included, comes back at
// the end.
class DoubleNearest {
public:
#if defined(__i386__) || defined(__x86_64__)
    DoubleNearest() : saved_(_mm_getcsr())
    {
        _mm_setcsr(0x1F80U);
    }
    ~DoubleNearest()
    {
        _mm_setcsr(saved_);
    }
#elif defined(__aarch64__)
    DoubleNearest() : savedControl_(ReadControl()), savedStatus_(ReadStatus())
    {
        // Round to nearest (RMode 00), no flush to zero (FZ, FZ16, FIZ), the IEEE behaviour of
        // the alternate modes off (AH, NEP), every exception untrapped.
        constexpr std::uint64_t kCleared =
            (3U << 22U) | (1U << 24U) | (1U << 19U) | 0x7U | (0x1FU << 8U) | (1U << 15U);
        WriteControl(savedControl_ & ~kCleared);
    }
    ~DoubleNearest()
    {
        WriteControl(savedControl_);
        WriteStatus(savedStatus_);
    }
#else
    DoubleNearest() : saved_{} // elsewhere, what the C library can set
    {
        std::fegetenv(&saved_);
        std::fesetround(FE_TONEAREST);
    }
    ~DoubleNearest()
    {
        std::fesetenv(&saved_);
    }
#endif
    DoubleNearest(const DoubleNearest&) = delete;
    DoubleNearest& operator=(const DoubleNearest&) = delete;
    DoubleNearest(DoubleNearest&&) = delete;
    DoubleNearest& operator=(DoubleNearest&&) = delete;

private:
#if defined(__i386__) || defined(__x86_64__)
    unsigned saved_;
#elif defined(__aarch64__)
    static std::uint64_t ReadControl()
    {
        std::uint64_t value = 0;
        asm volatile("mrs %0, fpcr" : "=r"(value));
        return value;
    }
    static void WriteControl(std::uint64_t value)
    {
        asm volatile("msr fpcr, %0" : : "r"(value));
    }
    static std::uint64_t ReadStatus()
    {
        std::uint64_t value = 0;
        asm volatile("mrs %0, fpsr" : "=r"(value));
        return value;
    }
    static void WriteStatus(std::uint64_t value)
    {
        asm volatile("msr fpsr, %0" : : "r"(value));
    }

    std::uint64_t savedControl_;
    std::uint64_t savedStatus_;
#else
    std::fenv_t saved_;
#endif
};

Doubles Splat(double value)
{
    Doubles lanes{};
    for (int i = 0; i < kLanes; ++i) {
        lanes[i] = value;
    }
    return lanes;
}

Doubles Abs(Doubles value)
{
    const Bits magnitude = std::bit_cast<Bits>(Splat(-0.0)) ^ ~Bits{};
    return std::bit_cast<Doubles>(std::bit_cast<Bits>(value) & magnitude);
}

// The lanes' sign bits, bit i for lane i.
unsigned SignBits(Doubles value)
{
#if defined(__i386__) || defined(__x86_64__)
    return static_cast<unsigned>(_mm_movemask_pd(std::bit_cast<__m128d>(value)));
#else
    const Bits bits = std::bit_cast<Bits>(value);
    unsigned signs = 0;
    for (int i = 0; i < kLanes; ++i) {
        signs |= static_cast<unsigned>(static_cast<std::uint64_t>(bits[i]) >> 63U) << i;
    }
    return signs;
#endif
}

// A vector's lanes' mask bits as bytes of 0 or 1, so that one scalar add counts a step of each.
constexpr std::array<std::uint32_t, 1U << kLanes> kSpread = [] {
    std::array<std::uint32_t, 1U << kLanes> spread{};
    for (unsigned m = 0; m < spread.size(); ++m) {
        for (unsigned lane = 0; lane < kLanes; ++lane) {
            spread[m] |= ((m >> lane) & 1U) << (8U * lane);
        }
    }
    return spread;
}();
constexpr unsigned kAllLanes = (1U << kLanes) - 1U;

// A vector of points in flight: the double orbit and its bound in vectors, the bookkeeping in
// scalar masks (bit i for lane i), which keeps it off the vector units. A lane stays active while
// its tests say "inside"; escaped marks the lanes whose last test proved the escape; counts holds
// each lane's steps as a byte. Inactive lanes keep computing, unread.
struct Lanes {
    Doubles x;
    Doubles y;
    Doubles bound;
    unsigned active;
    unsigned escaped;
    std::uint32_t counts;
};

// The test at z1 = c, made with comparisons so that a NaN fails both, and the step from it.
Lanes Start(const double* cx, Doubles cy)
{
    Doubles c;
    std::memcpy(&c, cx, sizeof c);
    const Doubles yy = cy * cy;
    const Doubles gap = (c * c + yy) - Splat(16.0);
    const Doubles margin = Splat(96 * 0x1p-53);
    const unsigned inside = SignBits(std::bit_cast<Doubles>(gap < -margin));
    const unsigned outside = SignBits(std::bit_cast<Doubles>(gap > margin));
    const Doubles ax = Abs(c);
    return {(c * c - yy) + c, (ax + ax) * Abs(cy) + cy,
            margin,           inside,
            outside,          kSpread[kAllLanes] + kSpread[inside]};
}

// One test and one step of the map past z1, with the bound carried along (see above). An active
// lane's values are finite there, so the tests read signs: gap < -En is RN(gap + En) < 0, and
// gap > En is RN(En - gap) < 0 (an exact zero is +0 and decides neither way).
inline void Advance(Lanes& lanes, Doubles cx, Doubles cy)
{
    const Doubles xx = lanes.x * lanes.x;
    const Doubles yy = lanes.y * lanes.y;
    const Doubles gap = (xx + yy) - Splat(16.0);
    const Doubles ax = Abs(lanes.x);
    const Doubles ay = Abs(lanes.y);
    const Doubles reach = (ax + ay) + lanes.bound;
    const Doubles growth = lanes.bound * Splat(2.0 + 0x1p-46);
    const Doubles next = reach * growth + Splat(96 * 0x1p-53);
    const unsigned inside = SignBits(gap + next);
    const unsigned outside = SignBits(next - gap);
    lanes.escaped |= lanes.active & outside;
    lanes.active &= inside;
    lanes.counts += kSpread[lanes.active];
    lanes.x = (xx - yy) + cx;
    lanes.y = (ax + ax) * ay + cy;
    lanes.bound = next;
}

using Block = Lanes[kGroups];

// Every lane to its count, or until all stop.
inline void Run(Block& block, const Doubles (&cx)[kGroups], Doubles cy)
{
    unsigned going = 0;
#pragma GCC unroll 4
    for (const Lanes& lanes : block) {
        going |= lanes.active;
    }
    for (int k = 2; going != 0 && k < kStepCap; ++k) {
        going = 0;
#pragma GCC unroll 4
        for (int g = 0; g < kGroups; ++g) {
            Advance(block[g], cx[g], cy);
            going |= block[g].active;
        }
    }
}

// Writes the counts of the block's first count lanes: the known lanes' steps, kHandedOver for the
// others (a count's byte or 0xFF is 0xFF); returns how many were handed over.
inline int Store(const Block& block, std::uint8_t* counts, int count)
{
    std::uint8_t bytes[kBlock];
    unsigned known = 0;
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
        const unsigned proved = block[g].escaped | block[g].active;
        const std::uint32_t word = block[g].counts | (kSpread[~proved & kAllLanes] * 0xFFU);
        for (int lane = 0; lane < kLanes; ++lane) {
            bytes[g * kLanes + lane] =
                static_cast<std::uint8_t>(word >> (8U * static_cast<unsigned>(lane)));
        }
        known |= proved << (static_cast<unsigned>(kLanes * g));
    }
    std::memcpy(counts, bytes, static_cast<std::size_t>(count));
    return __builtin_popcount(~known & ((1U << static_cast<unsigned>(count)) - 1U));
}

__attribute__((always_inline)) inline int Counts(const double* cx, double cy, std::uint8_t* counts,
                                                 int count)
{
    const Doubles cyLanes = Splat(cy);
    Block block;
    Doubles c[kGroups];
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
        block[g] = Start(cx + static_cast<std::ptrdiff_t>(g) * kLanes, cyLanes);
        std::memcpy(&c[g], cx + static_cast<std::ptrdiff_t>(g) * kLanes, sizeof c[g]);
    }
    Run(block, c, cyLanes);
    return Store(block, counts, count);
}

} // namespace

std::size_t PortableEscapeCounts(const double* cx, std::size_t n, double cy, std::uint8_t* counts)
{
    const DoubleNearest nearest;
    std::size_t handed = 0;
    std::size_t i = 0;
    for (; i + kBlockPoints <= n; i += kBlockPoints) {
        handed += static_cast<std::size_t>(Counts(cx + i, cy, counts + i, kBlock));
    }
    if (i < n) {
        double tail[kBlock];
        for (std::size_t lane = 0; lane < kBlockPoints; ++lane) {
            tail[lane] = i + lane < n ? cx[i + lane] : kFarAway;
        }
        handed += static_cast<std::size_t>(Counts(tail, cy, counts + i, static_cast<int>(n - i)));
    }
    return handed;
}

#endif

} // namespace fractal
