// SPDX-License-Identifier: MIT
// The fast path for every CPU, in the compiler's vector types: two doubles to a vector, which GCC
// and Clang turn into SSE2 on x86 and Advanced SIMD on AArch64. Each multiply and each add rounds
// on its own: the file is compiled without contraction into FMAs (-ffp-contract=off on the
// library), and the bound below is derived for separate roundings.
#include "fractal/fast_path.h"

#include "fractal/burning_ship.h"
#include "fractal/step_cap.h"

#include <algorithm>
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
//
// Any view, any step cap. Nothing above depends on where c lies or on how many steps run:
//  - z1 = c is exact for every double c, and |cx|, |cy| < 4.0001 come from the test at z1 that
//    let the lane go on, not from the button's part of the plane;
//  - the step's bounds hold at each step on their own, from |z|² < 16 then, so they chain over any
//    number of steps; a c of a deep view may be small or subnormal, which the crumb covers;
//  - E only grows (En >= 96u, and G >= 0): over a long orbit it may reach +inf, and then neither
//    comparison holds and the point is handed over. reach >= E > 0 and E(2 + 2^-46) > 0, so En is
//    never NaN, and an active lane's x and y stay below 4.0001 in magnitude at every step;
//  - the lanes past a row's end start at 1024 and escape at the first test whatever the cap.
// What the cap changes is the bookkeeping only: steps are counted in 64-bit lanes, so a count of
// up to 2^20 is exact, and it is stored as a byte (the button's 30, below the byte mark 0xFF) or
// as a StepCount, whose mark kHandedOverCount no count reaches.

namespace fractal {

#if (defined(__i386__) || defined(__x86_64__)) && !defined(__SSE2__)

std::size_t PortableEscapeCounts(const double* /*cx*/, std::size_t n, double /*cy*/,
                                 std::uint8_t* counts)
{
    std::memset(counts, kHandedOver, n);
    return n;
}

std::size_t PortableStepCounts(const double* /*cx*/, std::size_t n, double /*cy*/, int /*stepCap*/,
                               StepCount* counts)
{
    std::fill(counts, counts + n, kHandedOverCount);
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

// Whether any lane of a comparison result is set: the one vector-wide look per step.
bool AnyLane(Bits lanes)
{
#if defined(__i386__) || defined(__x86_64__)
    return _mm_movemask_pd(std::bit_cast<__m128d>(lanes)) != 0;
#else
    return (lanes[0] | lanes[1]) != 0;
#endif
}

// A vector of points in flight. A lane stays active while its tests say "inside"; escaped marks
// the lanes whose last test proved the escape. Inactive lanes keep computing, unread.
struct Lanes {
    Doubles cx;
    Doubles x;
    Doubles y;
    Doubles bound;
    Bits active;
    Bits escaped;
    Bits steps;
};

Lanes Start(const double* cx, double cy)
{
    Doubles c;
    std::memcpy(&c, cx, sizeof c);
    const Bits none{};
    return {c, c, Splat(cy), Doubles{}, ~none, none, none + 1};
}

// One test and one step of the map, with the bound carried along (see above); the lanes still
// active.
inline Bits Advance(Lanes& lanes, Doubles cy)
{
    const Doubles xx = lanes.x * lanes.x;
    const Doubles yy = lanes.y * lanes.y;
    const Doubles gap = (xx + yy) - Splat(16.0);
    const Doubles ax = Abs(lanes.x);
    const Doubles ay = Abs(lanes.y);
    const Doubles reach = (ax + ay) + lanes.bound;
    const Doubles growth = lanes.bound * Splat(2.0 + 0x1p-46);
    const Doubles next = reach * growth + Splat(96 * 0x1p-53);
    const Bits inside = gap < -next;
    const Bits outside = gap > next;
    lanes.escaped |= outside & lanes.active;
    lanes.active &= inside;
    lanes.steps -= lanes.active;
    lanes.x = (xx - yy) + lanes.cx;
    lanes.y = (ax + ax) * ay + cy;
    lanes.bound = next;
    return lanes.active;
}

using Block = Lanes[kGroups];

// Every lane to its count, at most stepCap, or until all stop.
inline void Run(Block& block, Doubles cy, int stepCap)
{
    for (int k = 1; k < stepCap; ++k) {
        Bits going{};
#pragma GCC unroll 4
        for (Lanes& lanes : block) {
            going |= Advance(lanes, cy);
        }
        if (!AnyLane(going)) {
            return;
        }
    }
}

// The mark of a count the lanes could not prove, by the width of the counts.
template <typename Count> constexpr Count kUnproved = kHandedOver;
template <> constexpr StepCount kUnproved<StepCount> = kHandedOverCount;

// Writes the counts of the block's first count lanes: the known lanes' steps, the mark for the
// others; returns how many were handed over.
template <typename Count> inline int Store(const Block& block, Count* counts, int count)
{
    int handed = 0;
    for (int i = 0; i < count; ++i) {
        const Lanes& lanes = block[i / kLanes];
        const int lane = i % kLanes;
        const bool known = (lanes.escaped[lane] | lanes.active[lane]) != 0;
        counts[i] = known ? static_cast<Count>(lanes.steps[lane]) : kUnproved<Count>;
        handed += known ? 0 : 1;
    }
    return handed;
}

template <typename Count>
__attribute__((always_inline)) inline int Counts(const double* cx, double cy, Count* counts,
                                                 int count, int stepCap)
{
    Block block;
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
        block[g] = Start(cx + static_cast<std::ptrdiff_t>(g) * kLanes, cy);
    }
    Run(block, Splat(cy), stepCap);
    return Store(block, counts, count);
}

template <typename Count>
__attribute__((always_inline)) inline std::size_t RowCounts(const double* cx, std::size_t n,
                                                            double cy, int stepCap, Count* counts)
{
    const DoubleNearest nearest;
    std::size_t handed = 0;
    std::size_t i = 0;
    for (; i + kBlockPoints <= n; i += kBlockPoints) {
        handed += static_cast<std::size_t>(Counts(cx + i, cy, counts + i, kBlock, stepCap));
    }
    if (i < n) {
        double tail[kBlock];
        for (std::size_t lane = 0; lane < kBlockPoints; ++lane) {
            tail[lane] = i + lane < n ? cx[i + lane] : kFarAway;
        }
        handed += static_cast<std::size_t>(
            Counts(tail, cy, counts + i, static_cast<int>(n - i), stepCap));
    }
    return handed;
}

} // namespace

std::size_t PortableEscapeCounts(const double* cx, std::size_t n, double cy, std::uint8_t* counts)
{
    return RowCounts(cx, n, cy, kStepCap, counts);
}

std::size_t PortableStepCounts(const double* cx, std::size_t n, double cy, int stepCap,
                               StepCount* counts)
{
    return RowCounts(cx, n, cy, stepCap, counts);
}

#endif

} // namespace fractal
