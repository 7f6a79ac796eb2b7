// SPDX-License-Identifier: MIT
// Exact orbits in vector lanes: each lane steps the 80-bit orbit itself, not a double orbit with
// a bound, so a lane never loses its point to a growing error. A step the lanes cannot prove goes
// to the x87 unit for that lane alone. For the vector files: everything here is a template of
// the file's own vector type, which lives in that file's unnamed namespace, so no copy of it can
// be linked into a file for another CPU.
#pragma once

#include "exact_orbit.h"
#include "fractal/step_cap.h"

#include <cstddef>

// Why a lane's step is the 80-bit step
//
// u = 2^-53, v = 2^-64; hv(r), half the 64-bit spacing at r, is at most v 2^floor(log2 |r|). The
// 80-bit step from the stored z = (x, y) is
//   A = RN64(x²), B = RN64(y²), D = RN64(A - B), T = RN64(D + cx), x' = RN53(T);
//   P = RN64(xy), U = RN64(2|P| + cy), y' = RN53(U);
// and the test before it is Q = RN64(A + B) < 16. The 80-bit exponent range is wide enough that
// nothing there underflows or overflows.
//
// Products. x and y are 0 or at least 2^-480 in magnitude, so xx + xl = x², yy + yl = y² and
// p + pl = xy exactly (FMA; no low part underflows), and xx, yy, p are 0 or at least 2^-960.
// RN64(h + l) = h + RN_g(l), where g is the 64-bit spacing of h's binade, or of the binade below
// when h is a power of two and l < 0 (h + l lies there); h's own bits lie on that grid. The lane
// rounds l to g as (l + C) - C with C = 1.5 2^52 g: l + C stays in C's binade, whose double
// spacing is g, and C/g is even, so the tie goes the way the 64-bit rounding's does. So the lane
// has A = xx + al, B = yy + bl and P = p + pr exactly.
//
// x. d + e1 = xx - yy and t + e2 = d + cx (TwoSum), lo = RN(RN(RN(al - bl) + e1) + e2) and
// nx + nxl = t + lo (TwoSum). |al|, |bl| <= 2^-52 of xx, yy, so X = A - B + cx = nx + nxl + δ
// with the crumb |δ| <= 2^-100 (s + |nx|), s = RN(xx + yy). A half spacing bound H(m) is
// v 2^floor(log2 RN(m (1 + 2^-50))): with m computed in at most three roundings from an m0,
// RN(m (1 + 2^-50)) >= m0 (1 + 2^-52), so H(m) >= hv(r) for every |r| <= m0 (1 + 2^-52). Then
//   |A - B| <= |d|(1 + u) + 2^-52 s (1 + u), so |D - (A - B)| <= ed = H(fma(s, 2^-51, |d|));
//   |D + cx| <= |X| + ed <= (|nx| + ed + 2^-100 s)(1 + 2^-52), so
//     |T - (D + cx)| <= et = H(fma(s, 2^-100, |nx| + ed));
//   Ex = RN(fma(s + |nx|, 2^-99, RN(ed + et))) >= ed + et + |δ|: the doubled crumb term covers δ
//     and the two roundings, each below 2^-115 (s + |nx|), ed and et being at most 2^-63 (s +
//     |nx|).
// So |T - nx - nxl| <= Ex.
//
// y. ap = |2p| and apr = 2pr with p's sign flipped when p < 0 (pr is within p's half ulp, so P
// has p's sign; the doublings are exact), so 2|P| = ap + apr. u3 + e3 = ap + cy (TwoSum),
// lo3 = RN(e3 + apr), ny + nyl = u3 + lo3 (TwoSum): Y = 2|P| + cy = ny + nyl + δ' with
// |δ'| <= 2^-100 (ap + |ny|). |U - Y| <= hv(Y) <= H(fma(ap, 2^-100, |ny|)), since
// |Y| <= |ny|(1 + 2^-52) + 2^-100 ap; Ey = RN(fma(ap + |ny|, 2^-99, that)) bounds |U - ny - nyl|.
//
// Rounding to double. If |nxl| + Ex < h, where h is half the spacing of doubles just below |nx|
// (the smaller of the two spacings beside nx), then |T - nx| <= |nxl| + Ex < h: T lies strictly
// between the two midpoints around nx, and x' = RN53(T) = nx. The lane computes h as the power of
// two of RN(|nx| (1 - u)) times 2^-53: for |nx| = 2^e that product is 2^e - 2^(e-53), a double of
// the binade below, and for any other normal |nx| it stays in |nx|'s binade. It compares
// RN(|nxl| + Ex) < h, which, h being a double, holds only if the exact sum is below h; and it asks
// |nx| >= 2^-480, so that h is a normal double's and the next step's products are exact. The same
// with Ey gives y' = ny.
//
// The test: s errs from x² + y² by at most 2u + u², and Q from it by at most 2v + v². So
// s < 16 (1 - 2^-49) gives x² + y² < 16 (1 - 2^-50) and Q < 16: inside. Otherwise, or for a NaN,
// the lane leaves the test to the x87 unit. Inside, |x| and |y| are below 4 and nothing above
// overflows; outside, the step's values are not used.
//
// So a lane whose test says inside and whose two comparisons hold has the 80-bit step, and the
// stored z it keeps is the stored z of EscapeCountAt, bit for bit. Every other lane's step, and
// every step that ends an orbit (the cap, a repeat, an escape), is made by AdvanceExactly from the
// lane's z, which runs until the lane's z is again 0 or at least 2^-480 in each coordinate. The
// repeat and the putting by are those of AdvanceExactly, on the same stored z: a lane's count is
// EscapeCountAt's.

namespace fractal::exact_lanes {

// The lanes' state, a group of Isa::kLanes orbits: the vectors' lanes in memory, where a lane
// can be handed to AdvanceExactly and back. Steps are counted in doubles, exact far past 2^20.
template <typename Isa> struct Group {
    static constexpr auto kLanes = static_cast<std::size_t>(Isa::kLanes);
    alignas(64) double x[kLanes];
    alignas(64) double y[kLanes];
    alignas(64) double cx[kLanes];
    alignas(64) double k[kLanes];
    alignas(64) double keptX[kLanes];
    alignas(64) double keptY[kLanes];
    alignas(64) double keep[kLanes];
    std::size_t index[kLanes];
    unsigned occupied; // bit i: lane i holds a point
};

// The points of one call.
struct Points {
    const double* cx;
    std::size_t n;
    double cy;
    int stepCap;
    StepCount* counts;
    std::size_t next;
};

// Whether a coordinate is one the lanes' products are exact for: 0, or at least 2^-480.
inline constexpr double kSmallest = 0x1p-480;

template <typename Isa> [[nodiscard]] bool LanesTakeIt(const ExactOrbit& orbit)
{
    const bool xFine = orbit.zx == 0.0 || orbit.zx >= kSmallest || orbit.zx <= -kSmallest;
    const bool yFine = orbit.zy == 0.0 || orbit.zy >= kSmallest || orbit.zy <= -kSmallest;
    return xFine && yFine;
}

// Puts an orbit into a lane: first runs it on the x87 unit until the lanes can take it, and
// whenever it ends, writes its count and goes on with the next point; empties the lane when the
// points run out. goesOn: whether the orbit's count is still open.
template <typename Isa>
void Place(Group<Isa>& group, std::size_t lane, ExactOrbit orbit, bool goesOn, Points& points)
{
    const unsigned bit = 1U << static_cast<unsigned>(lane);
    for (;;) {
        while (goesOn && !LanesTakeIt<Isa>(orbit)) {
            goesOn = AdvanceExactly(orbit, points.cy, points.stepCap);
        }
        goesOn = goesOn && orbit.k < points.stepCap; // at the cap the count is known
        if (goesOn) {
            group.occupied |= bit;
            break;
        }
        points.counts[group.index[lane]] = static_cast<StepCount>(orbit.k);
        if (points.next == points.n) {
            // An empty lane computes on at 0, which stays 0, unread.
            group.occupied &= ~bit;
            orbit = ExactOrbit{};
            break;
        }
        group.index[lane] = points.next;
        orbit = StartExactly(points.cx[points.next++], points.cy);
        goesOn = orbit.k < points.stepCap;
    }
    group.cx[lane] = orbit.cx;
    group.x[lane] = orbit.zx;
    group.y[lane] = orbit.zy;
    group.k[lane] = orbit.k;
    group.keptX[lane] = orbit.keptX;
    group.keptY[lane] = orbit.keptY;
    group.keep[lane] = orbit.keep;
}

// The lane's next step on the x87 unit, where the vectors could not prove it.
template <typename Isa> void Settle(Group<Isa>& group, std::size_t lane, Points& points)
{
    ExactOrbit orbit{group.cx[lane],
                     group.x[lane],
                     group.y[lane],
                     static_cast<int>(group.k[lane]),
                     group.keptX[lane],
                     group.keptY[lane],
                     static_cast<int>(group.keep[lane])};
    const bool goesOn = AdvanceExactly(orbit, points.cy, points.stepCap);
    Place(group, lane, orbit, goesOn, points);
}

// RN64(h + l) - h, for the exact h + l = a double's square or product (h = RN(h + l), h 0 or at
// least 2^-960): l rounded to the 64-bit grid of h's binade, or of the binade below when h is a
// power of two and l < 0 (see above).
template <typename Isa>
[[nodiscard]] typename Isa::Vector Rounded64Low(typename Isa::Vector h, typename Isa::Vector l)
{
    const auto grid = Isa::Mul(Isa::ExponentOf(h), Isa::Broadcast(1.5 * 0x1p-11));
    const auto below = Isa::Both(Isa::MantissaZero(h), Isa::Less(l, Isa::Broadcast(0.0)));
    const auto c = Isa::Select(below, Isa::Mul(grid, Isa::Broadcast(0.5)), grid);
    return Isa::Sub(Isa::Add(l, c), c);
}

// H(m) above: v 2^floor(log2 RN(m (1 + 2^-50))), 0 for m = 0.
template <typename Isa> [[nodiscard]] typename Isa::Vector HalfSpacingUpTo(typename Isa::Vector m)
{
    return Isa::Mul(Isa::ExponentOf(Isa::Mul(m, Isa::Broadcast(1 + 0x1p-50))),
                    Isa::Broadcast(0x1p-64));
}

// Whether RN53 of every value within e of h + l is h (see above).
template <typename Isa>
[[nodiscard]] typename Isa::Mask Settled(typename Isa::Vector h, typename Isa::Vector l,
                                         typename Isa::Vector e)
{
    const auto ah = Isa::Abs(h);
    const auto half = Isa::Mul(Isa::ExponentOf(Isa::Mul(ah, Isa::Broadcast(1 - 0x1p-53))),
                               Isa::Broadcast(0x1p-53));
    return Isa::Both(Isa::Less(Isa::Add(Isa::Abs(l), e), half),
                     Isa::NotLess(ah, Isa::Broadcast(kSmallest)));
}

// One step of every lane of the group that the vectors can prove; returns the bits of the
// occupied lanes they could not.
template <typename Isa>
unsigned StepGroup(Group<Isa>& group, typename Isa::Vector cy, typename Isa::Vector cap)
{
    using V = typename Isa::Vector;
    const V x = Isa::Load(group.x);
    const V y = Isa::Load(group.y);
    const V cx = Isa::Load(group.cx);
    const V k = Isa::Load(group.k);

    const V xx = Isa::Mul(x, x);
    const V yy = Isa::Mul(y, y);
    const V al = Rounded64Low<Isa>(xx, Isa::MulSub(x, x, xx));
    const V bl = Rounded64Low<Isa>(yy, Isa::MulSub(y, y, yy));
    const V s = Isa::Add(xx, yy);
    V e1;
    const V d = Isa::TwoSum(xx, Isa::Negate(yy), e1);
    V e2;
    const V t = Isa::TwoSum(d, cx, e2);
    const V lo = Isa::Add(Isa::Add(Isa::Sub(al, bl), e1), e2);
    V nxl;
    const V nx = Isa::TwoSum(t, lo, nxl);
    const V crumb = Isa::Broadcast(0x1p-100);
    const V ax = Isa::Abs(nx);
    const V ed = HalfSpacingUpTo<Isa>(Isa::MulAdd(s, Isa::Broadcast(0x1p-51), Isa::Abs(d)));
    const V et = HalfSpacingUpTo<Isa>(Isa::MulAdd(s, crumb, Isa::Add(ax, ed)));
    const V ex = Isa::MulAdd(Isa::Add(s, ax), Isa::Broadcast(0x1p-99), Isa::Add(ed, et));

    const V p = Isa::Mul(x, y);
    const V pr = Rounded64Low<Isa>(p, Isa::MulSub(x, y, p));
    const V ap = Isa::Abs(Isa::Add(p, p));
    const V apr = Isa::SignOf(Isa::Add(pr, pr), p);
    V e3;
    const V u3 = Isa::TwoSum(ap, cy, e3);
    const V lo3 = Isa::Add(e3, apr);
    V nyl;
    const V ny = Isa::TwoSum(u3, lo3, nyl);
    const V ay = Isa::Abs(ny);
    const V ey = Isa::MulAdd(Isa::Add(ap, ay), Isa::Broadcast(0x1p-99),
                             HalfSpacingUpTo<Isa>(Isa::MulAdd(ap, crumb, ay)));

    const V k1 = Isa::Add(k, Isa::Broadcast(1.0));
    const V keptX = Isa::Load(group.keptX);
    const V keptY = Isa::Load(group.keptY);
    const auto repeat = Isa::Both(Isa::Equal(nx, keptX), Isa::Equal(ny, keptY));
    const auto inside = Isa::Less(s, Isa::Broadcast(16.0 * (1 - 0x1p-49)));
    const auto proved =
        Isa::Without(Isa::Both(Isa::Both(inside, Isa::Less(k1, cap)),
                               Isa::Both(Settled<Isa>(nx, nxl, ex), Settled<Isa>(ny, nyl, ey))),
                     repeat);
    Isa::Store(group.x, Isa::Select(proved, nx, x));
    Isa::Store(group.y, Isa::Select(proved, ny, y));
    Isa::Store(group.k, Isa::Select(proved, k1, k));
    const V keep = Isa::Load(group.keep);
    const auto putBy = Isa::Both(proved, Isa::Equal(k1, keep));
    if (Isa::Bits(putBy) != 0) {
        Isa::Store(group.keptX, Isa::Select(putBy, nx, keptX));
        Isa::Store(group.keptY, Isa::Select(putBy, ny, keptY));
        Isa::Store(group.keep, Isa::Select(putBy, Isa::Add(keep, keep), keep));
    }
    return group.occupied & ~Isa::Bits(proved);
}

// counts[i] = EscapeCountAt(cx[i], cy, stepCap) for i < n, kGroups groups of lanes in flight so
// that the vector units are not waiting on one chain. Needs ExtendedPrecision, and the SSE state
// of round to nearest with subnormals kept.
template <typename Isa, int kGroups>
void Counts(const double* cx, std::size_t n, double cy, int stepCap, StepCount* counts)
{
    Points points{cx, n, cy, stepCap, counts, 0};
    Group<Isa> groups[static_cast<std::size_t>(kGroups)]{};
    for (Group<Isa>& group : groups) {
        for (std::size_t lane = 0; lane < Group<Isa>::kLanes; ++lane) {
            if (points.next < points.n) {
                group.index[lane] = points.next;
                const ExactOrbit orbit = StartExactly(cx[points.next++], cy);
                Place(group, lane, orbit, orbit.k < stepCap, points);
            } else {
                Place(group, lane, ExactOrbit{}, true, points);
                group.occupied &= ~(1U << static_cast<unsigned>(lane));
            }
        }
    }
    const auto vcy = Isa::Broadcast(cy);
    const auto cap = Isa::Broadcast(stepCap);
    for (bool any = true; any;) {
        any = false;
        for (Group<Isa>& group : groups) {
            if (group.occupied == 0) {
                continue;
            }
            any = true;
            for (unsigned open = StepGroup(group, vcy, cap); open != 0; open &= open - 1) {
                Settle(group, static_cast<std::size_t>(__builtin_ctz(open)), points);
            }
        }
    }
}

} // namespace fractal::exact_lanes
