// SPDX-License-Identifier: MIT
// The AVX2 path for long orbits: the points that the first fast path hands over, each in a lane of
// its own, under a bound that stays small where the orbit contracts, and with a proof that ends a
// point whose double orbit comes back to where it was. Compiled with -mavx2 -mfma, and for the
// reason avx2_kernel.cpp gives it calls no inline function that files for any CPU share.
#include "fractal/avx2_kernel.h"
#include "fractal/step_cap.h"
#include "sse_nearest.h"

#include <immintrin.h>

#include <cstdint>

// Why a count from this path equals the 80-bit one
//
// u = 2^-53 and v = 2^-64 as in avx2_kernel.cpp, whose rounding state this path sets too. A lane
// runs the double orbit z = (x, y) beside the 80-bit orbit ze = (xe, ye) that EscapeCountAt
// stores, and carries a bound E on their distance in the Euclidean norm, ||z - ze|| <= E. That
// bounds each coordinate too, so what avx2_kernel.cpp proves from its bound holds for this one.
//
// The map moves two points apart by at most G = E(2|z| + E): with w = (|x|, |y|) and we alike,
// f(z) - c is w squared as a complex number, ||w - we|| <= ||z - ze|| <= E, and
// |w² - we²| = |w - we| |2w - (w - we)| <= E(2|z| + E). The same G bounds ||z|² - |ze|²|.
// In the first path the factor is 2(|x| + |y|), up to √2 times 2|z|; the difference matters
// because every Jacobian of the map is 2|z| times an orthogonal matrix
// (2 [[|x|, -|y|], [|y|, |x|]] diag(sign x, sign y)), so that the distance between nearby orbits
// grows by exactly the product of the 2|z| along them. Over a loop of an orbit that never escapes
// that product is the loop's multiplier, below 1, and E settles near its margin over one minus
// the multiplier instead of growing step after step.
//
// |z| is bounded above by R = RN(sqrt(RN(x² + RN(y²)))) >= |z|(1 - u)² (three roundings, each
// downward by at most a factor 1 - u, the square root halving the first two); the crumb of the
// subnormal range is lost beside the margin. Each step computes, as the first path does but with
// R in place of |x| + |y|,
//   En = RN(RN(R + E) RN(E(2 + 2^-46)) + 96u) >= 2E(|z| + E)(1 + 2^-47)(1 - 5.001u)(1 - u) + 95u
//      >= G(1 + 11u) + 95u,
// and from E >= 96u (a lane starts at z1 = c with E = 96u, a bound since there the orbits are
// equal) no value leaves the normal range. The test is the first path's, word for word: gap and
// the signs of RN(gap + En) and RN(En - gap), whose proof asks only that G bound the difference of
// the squared magnitudes and that En be at least G(1 + 11u) + 95u. The step is the first path's
// too: its roundings and the 80-bit step's differ from the exact maps by at most 60.03u in x and
// 40.03u in y together, a vector below 72.2u long, so ||z' - ze'|| <= G + 72.2u <= En, the next E.
//
// A loop. z' and En are functions of z, c and E alone, and En is a nondecreasing one of E: each of
// its roundings is monotone, and every operand is at least 0. Let the lane have passed the tests at
// steps n .. m - 1 (n < m), with z_m = z_n and E_m <= E_n. Then the double orbit repeats from n
// with period m - n, and by induction each later step's bound is at most the bound at the same
// place in the first turn; a smaller bound only makes -En larger, so every later test is decided
// inside as it was then. The 80-bit orbit never escapes, and the count is the cap. Where z comes
// back with E_m > E_n, E is doubled (a larger bound is still a bound) and the loop's next turn
// tried; where the multiplier is below 1 that turn ends below the doubled bound. The lane puts z
// and E by at its steps 1, 2, 4, 8, ... (Brent's way), which finds a loop of period p within a few
// times p steps of the orbit's entering it. Comparing doubles, -0 equals +0, which neither the
// step nor the bound can tell apart (they read x², y² and |x|, |y|).
//
// Lanes. Each lane holds its own point and takes the next as soon as its count is known, so that
// the long orbits are not waited for in groups. The test at z1 is the lane's first test, with
// E = 96u in place of 0; the path takes only c with |cx|, |cy| < 4, so every value of a lane
// stays finite (the first path's argument), and hands the others over, whose test at z1 could read
// the sign of a NaN. An idle lane holds z = c = 0, which stays put, and its masks are ignored.

namespace fractal {

namespace {

constexpr int kLanes = 4;
// Groups of four lanes in flight together, so that the FMA units are not waiting on one chain.
constexpr int kGroups = 3;
constexpr double kMargin = 96 * 0x1p-53;
constexpr double kGrowth = 2.0 + 0x1p-46;
constexpr std::size_t kIdle = ~std::size_t{0};
// The step at which a lane first puts z by: each putting by costs a pass over the group's lanes,
// and few loops are found sooner.
constexpr std::int64_t kFirstKeep = 16;

// A group of four lanes: the arithmetic in vectors, what a lane needs only now and then in
// scalars. kept* is the z and bound put by at step keep / 2 of the lane's orbit.
struct Group {
    __m256d x;
    __m256d y;
    __m256d bound;
    __m256d keptX;
    __m256d keptY;
    __m256d keptBound;
    __m256d cx;
    __m256d cy;
    std::size_t point[kLanes]; // kIdle for an idle lane; no std::array, whose members files share
    std::int64_t born[kLanes]; // the clock's value one step before the lane held z1
    std::int64_t keep[kLanes];
    std::int64_t nextEvent; // the clock's next value at which a lane puts z by or reaches the cap
    unsigned live;
};

// The lanes' current values, taken out of the vectors and put back.
struct LaneValues {
    alignas(32) double x[kLanes];
    alignas(32) double y[kLanes];
    alignas(32) double bound[kLanes];
    alignas(32) double keptX[kLanes];
    alignas(32) double keptY[kLanes];
    alignas(32) double keptBound[kLanes];
    alignas(32) double cx[kLanes];
    alignas(32) double cy[kLanes];

    // Every field is filled by the stores, which tidy does not see as initialisation.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init,hicpp-member-init)
    explicit LaneValues(const Group& group)
    {
        _mm256_store_pd(x, group.x);
        _mm256_store_pd(y, group.y);
        _mm256_store_pd(bound, group.bound);
        _mm256_store_pd(keptX, group.keptX);
        _mm256_store_pd(keptY, group.keptY);
        _mm256_store_pd(keptBound, group.keptBound);
        _mm256_store_pd(cx, group.cx);
        _mm256_store_pd(cy, group.cy);
    }
    void PutBack(Group& group) const
    {
        group.x = _mm256_load_pd(x);
        group.y = _mm256_load_pd(y);
        group.bound = _mm256_load_pd(bound);
        group.keptX = _mm256_load_pd(keptX);
        group.keptY = _mm256_load_pd(keptY);
        group.keptBound = _mm256_load_pd(keptBound);
        group.cx = _mm256_load_pd(cx);
        group.cy = _mm256_load_pd(cy);
    }
};

// The points of a call and where their counts go.
struct Points {
    const double* cx = nullptr;
    std::size_t n = 0;
    double cy = 0.0;
    int stepCap = 0;
    StepCount* counts = nullptr;
    std::size_t next = 0;
    std::size_t handed = 0;
};

// Gives the lane the next point that it can take, or leaves it idle; the clock stands at now.
void Refill(Group& group, LaneValues& values, int lane, Points& points, std::int64_t now)
{
    for (; points.next < points.n; ++points.next) {
        const double cx = points.cx[points.next];
        if (__builtin_fabs(cx) < 4.0 && __builtin_fabs(points.cy) < 4.0) {
            break;
        }
        points.counts[points.next] = kHandedOverCount;
        ++points.handed;
    }
    const bool idle = points.next == points.n;
    const double cx = idle ? 0.0 : points.cx[points.next];
    const double cy = idle ? 0.0 : points.cy;
    group.point[lane] = idle ? kIdle : points.next++;
    group.born[lane] = now - 1;
    group.keep[lane] = kFirstKeep;
    values.x[lane] = cx;
    values.y[lane] = cy;
    values.cx[lane] = cx;
    values.cy[lane] = cy;
    values.bound[lane] = kMargin;
    values.keptX[lane] = cx;
    values.keptY[lane] = cy;
    values.keptBound[lane] = kMargin;
    group.live = idle ? group.live & ~(1U << lane) : group.live | (1U << lane);
}

void Finish(Group& group, LaneValues& values, int lane, Points& points, std::int64_t now,
            StepCount count)
{
    points.counts[group.point[lane]] = count;
    points.handed += count == kHandedOverCount ? 1 : 0;
    Refill(group, values, lane, points, now);
}

// What the lanes' last step showed, bit i for lane i.
struct Outcome {
    unsigned inside;
    unsigned outside;
    unsigned repeat;
};

// Each lane's count when it is known, its loop's check, its putting by, its next point.
void Handle(Group& group, Points& points, Outcome outcome, std::int64_t now)
{
    LaneValues values(group);
    const auto cap = static_cast<std::int64_t>(points.stepCap);
    for (int lane = 0; lane < kLanes; ++lane) {
        if (group.point[lane] == kIdle) {
            continue;
        }
        const unsigned bit = 1U << lane;
        // The step of z now in the lane; the last test was of the one before.
        const std::int64_t k = now - group.born[lane];
        if ((outcome.inside & bit) == 0) {
            const bool escaped = (outcome.outside & bit) != 0;
            Finish(group, values, lane, points, now,
                   escaped ? static_cast<StepCount>(k - 1) : kHandedOverCount);
            continue;
        }
        if (k == cap) {
            Finish(group, values, lane, points, now, static_cast<StepCount>(cap));
            continue;
        }
        if ((outcome.repeat & bit) != 0) {
            if (values.bound[lane] <= values.keptBound[lane]) {
                Finish(group, values, lane, points, now, static_cast<StepCount>(cap));
                continue;
            }
            values.bound[lane] *= 2.0;
            values.keptBound[lane] = values.bound[lane];
        }
        if (k == group.keep[lane]) {
            values.keptX[lane] = values.x[lane];
            values.keptY[lane] = values.y[lane];
            values.keptBound[lane] = values.bound[lane];
            group.keep[lane] *= 2;
        }
    }
    values.PutBack(group);
    group.nextEvent = INT64_MAX;
    for (int lane = 0; lane < kLanes; ++lane) {
        if (group.point[lane] != kIdle) {
            const std::int64_t event =
                group.born[lane] + (group.keep[lane] < cap ? group.keep[lane] : cap);
            group.nextEvent = event < group.nextEvent ? event : group.nextEvent;
        }
    }
}

// One test and one step of every lane, the bound carried along (see above).
inline Outcome Advance(Group& group)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d x = group.x;
    const __m256d y = group.y;
    const __m256d gap = _mm256_fmadd_pd(x, x, _mm256_fmsub_pd(y, y, _mm256_set1_pd(16.0)));
    const __m256d magnitude = _mm256_sqrt_pd(_mm256_fmadd_pd(x, x, _mm256_mul_pd(y, y)));
    const __m256d reach = _mm256_add_pd(magnitude, group.bound);
    const __m256d growth = _mm256_mul_pd(group.bound, _mm256_set1_pd(kGrowth));
    const __m256d next = _mm256_fmadd_pd(reach, growth, _mm256_set1_pd(kMargin));
    const auto inside = static_cast<unsigned>(_mm256_movemask_pd(_mm256_add_pd(gap, next)));
    const auto outside = static_cast<unsigned>(_mm256_movemask_pd(_mm256_sub_pd(next, gap)));
    const __m256d ax = _mm256_andnot_pd(sign, x);
    const __m256d ay = _mm256_andnot_pd(sign, y);
    group.x = _mm256_fmsub_pd(x, x, _mm256_fmsub_pd(y, y, group.cx));
    group.y = _mm256_fmadd_pd(_mm256_add_pd(ax, ax), ay, group.cy);
    group.bound = next;
    const __m256d same = _mm256_and_pd(_mm256_cmp_pd(group.x, group.keptX, _CMP_EQ_OQ),
                                       _mm256_cmp_pd(group.y, group.keptY, _CMP_EQ_OQ));
    return {inside, outside, static_cast<unsigned>(_mm256_movemask_pd(same))};
}

} // namespace

std::size_t Avx2OrbitCounts(const double* cx, std::size_t n, double cy, int stepCap,
                            StepCount* counts)
{
    // Under a cap of 1 every count is 1, whatever c.
    if (stepCap <= 1) {
        for (std::size_t i = 0; i < n; ++i) {
            counts[i] = 1;
        }
        return 0;
    }
    const SseNearest nearest;
    Points points{cx, n, cy, stepCap, counts};
    Group groups[kGroups]{};
    std::int64_t now = 0;
    unsigned live = 0;
    for (Group& group : groups) {
        group.live = 0;
        LaneValues values(group);
        for (int lane = 0; lane < kLanes; ++lane) {
            Refill(group, values, lane, points, now);
        }
        values.PutBack(group);
        // As Handle schedules: the first putting by, or the cap if it comes first.
        group.nextEvent = now - 1 + (kFirstKeep < stepCap ? kFirstKeep : stepCap);
        live |= group.live;
    }
    while (live != 0) {
        ++now;
        live = 0;
#pragma GCC unroll 4
        for (Group& group : groups) {
            const Outcome outcome = Advance(group);
            if (((~outcome.inside | outcome.repeat) & group.live) != 0 || now == group.nextEvent) {
                Handle(group, points, outcome, now);
            }
            live |= group.live;
        }
    }
    return points.handed;
}

} // namespace fractal
