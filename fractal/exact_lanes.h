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
// RN64(h + l) = h + RN_g(l) for h = RN(h + l), where g is the 64-bit spacing of the binade of
// h + l, which the lane reads off RZ(h + l) (rounding toward zero stays in the binade, whose ends
// are doubles); h lies on that grid, with h/g even. The lane rounds l to g as (l + C) - C with
// C = 1.5 2^52 g: |l| <= 2^11 g keeps l + C in C's binade, whose double spacing is g, and C/g is
// even, so a tie goes the way the 64-bit rounding's does. C is normal for h >= 2^-960 and 0 for
// h = 0 (then l = 0). So the lane has A = xx + al, B = yy + bl and P = p + pr exactly.
//
// x. d + e1 = xx - yy (TwoSum) and dh + dt = d + RN(RN(e1 + al) - bl) (TwoSum). When xx and yy
// are within 2^39 of each other (or one is 0), both roundings are exact: e1, al and bl are
// multiples of 2^(min(ex, ey) - 64) and below 2^(max(ex, ey) - 52) (ex, ey the binades of xx, yy),
// so the sums fit 53 bits; then dh + dt = A - B, and if also |dh| >= 2^-960, D = dh + dr exactly,
// with dr = RN64(dh + dt) - dh as above. Then t + e2 = dh + cx and lo + lo2 = e2 + dr (TwoSum);
// when lo2 = 0, X = D + cx = t + lo, and nx + nxl = t + lo (TwoSum) is X exactly. A lane proves
// its x only with all of that; otherwise AdvanceExactly takes the step (the ratio, the tiny D and
// a lost lo2 are rare).
//
// y. ap = |2p| and apr = 2pr with p's sign flipped when p < 0 (pr is within p's half ulp, so P
// has p's sign; the doublings are exact), so 2|P| = ap + apr. u3 + e3 = ap + cy,
// lo3 + lo3b = e3 + apr and ny + nyl = u3 + lo3 (TwoSum): when lo3b = 0, ny + nyl is
// Y = 2|P| + cy exactly.
//
// Rounding to double. Let b be the power of two of RN(|nx| (1 - u)): for |nx| = 2^e that product
// is 2^e - 2^(e-53), a double of the binade below, and for any other normal |nx| it stays in
// |nx|'s binade (a subnormal gives 0, which never passes). Then u b is half the spacing of doubles
// just below |nx|, the smaller of the two spacings beside nx, and T = RN64(X) errs from X by at
// most hv(X) <= 2^-63 b, as |X| <= |nx| (1 + u) < 4b. If |nxl| < b (2^-53 - 2^-63) (a product of
// powers of two, exact), then |T - nx| <= |nxl| + 2^-63 b < u b: T lies strictly between the two
// midpoints around nx, and x' = RN53(T) = nx.
//
// Exact sums. No bound can decide a T on a midpoint of doubles, and such a T is often X itself.
// D is a multiple of 2^(e_dh - 64) (dh of its ulp, dr of the 64-bit grid of dh + dt, at most a
// binade below dh) and cx of 2^(e_cx - 52), so X is a multiple of the smaller, G (of D's alone for
// cx = 0). If |nx| < 2^63 G, then |X| <= |nx| (1 + u) < 2^64 G: X has at most 64 significant bits,
// T = X and x' = RN53(X) = nx. The lane takes 2^63 G as the smaller of 2^e_dh / 2 and cx's reach,
// 2^e_cx 2^11 (+inf for cx = 0), the powers of two read off dh and cx (0 for a subnormal dh,
// which never passes).
//
// The same for y with U = RN64(Y), ny and nyl: the bound, or, since 2|P| is a multiple of
// 2^(e_ap - 64) (P of the 64-bit grid of p + pl, at most a binade below p), |ny| below the
// smaller of 2^e_ap / 2 and cy's reach.
//
// Every step the lanes take also asks |nx|, |ny| >= 2^-480, so that the next step's products are
// exact.
//
// The test: s errs from x² + y² by at most 2u + u², and Q from it by at most 2v + v². So
// s < 16 (1 - 2^-49) gives x² + y² < 16 (1 - 2^-50) and Q < 16: inside. Otherwise, or for a NaN,
// the lane leaves the test to the x87 unit. Inside, |x| and |y| are below 4 and nothing above
// overflows; outside, the step's values are not used.
//
// So a lane whose test says inside and whose x and y are each proved, by the bound or as exact
// sums, has the 80-bit step, and the stored z it keeps is the stored z of EscapeCountAt, bit for
// bit. Any other lane, and a lane whose step ends its orbit (the cap, a repeat, an escape), is held
// where it stands until the end of the block of steps; then AdvanceExactly makes its step from
// the lane's z, and runs until the lane's z is again 0 or at least 2^-480 in each coordinate. The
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

// Steps between two looks at the held lanes.
inline constexpr int kBlockSteps = 8;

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
            // An empty lane at z = c = 0: its step ends at 0, below what the lanes take, so it is
            // held where it stands, unread.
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

// RN64(h + l) - h, for an exact h + l with h = RN(h + l), h 0 or at least 2^-960: l rounded to
// the 64-bit grid of the binade of h + l (see above).
template <typename Isa>
[[nodiscard]] typename Isa::Vector Rounded64Low(typename Isa::Vector h, typename Isa::Vector l)
{
    const auto c =
        Isa::Mul(Isa::ExponentOf(Isa::AddTowardZero(h, l)), Isa::Broadcast(1.5 * 0x1p-11));
    return Isa::Sub(Isa::Add(l, c), c);
}

// Whether RN53(RN64(h + l)) = h, for the exact h + l with h = RN(h + l) and its magnitude ah
// (see above).
template <typename Isa>
[[nodiscard]] typename Isa::Mask Settled(typename Isa::Vector ah, typename Isa::Vector l)
{
    const auto below = Isa::ExponentOf(Isa::Mul(ah, Isa::Broadcast(1 - 0x1p-53)));
    return Isa::Less(Isa::Abs(l), Isa::Mul(below, Isa::Broadcast(0x1p-53 - 0x1p-63)));
}

// A step of a group's lanes: the next stored z, and the lanes whose test says inside and whose
// step is proved the 80-bit one with a z the next step can take.
template <typename Isa> struct Step {
    typename Isa::Vector x;
    typename Isa::Vector y;
    typename Isa::Mask proved;
};

template <typename Isa>
[[nodiscard]] Step<Isa> StepOf(typename Isa::Vector x, typename Isa::Vector y,
                               typename Isa::Vector cx, typename Isa::Vector cy,
                               typename Isa::Vector cxReach, typename Isa::Vector cyReach)
{
    using V = typename Isa::Vector;
    const V zero = Isa::Broadcast(0.0);
    const V half = Isa::Broadcast(0.5);

    const V xx = Isa::Mul(x, x);
    const V yy = Isa::Mul(y, y);
    const V al = Rounded64Low<Isa>(xx, Isa::MulSub(x, x, xx));
    const V bl = Rounded64Low<Isa>(yy, Isa::MulSub(y, y, yy));
    const V s = Isa::Add(xx, yy);
    V e1;
    const V d = Isa::TwoSum(xx, Isa::Negate(yy), e1);
    V dt;
    const V dh = Isa::TwoSum(d, Isa::Sub(Isa::Add(e1, al), bl), dt);
    const V least = Isa::Min(xx, yy);
    const auto exactD = Isa::Both(
        Isa::Either(Isa::NotLess(Isa::Mul(least, Isa::Broadcast(0x1p39)), Isa::Max(xx, yy)),
                    Isa::Equal(least, zero)),
        Isa::NotLess(Isa::Abs(dh), Isa::Broadcast(0x1p-960)));
    V e2;
    const V t = Isa::TwoSum(dh, cx, e2);
    V lo2;
    const V lo = Isa::TwoSum(e2, Rounded64Low<Isa>(dh, dt), lo2);
    V nxl;
    const V nx = Isa::TwoSum(t, lo, nxl);
    const V ax = Isa::Abs(nx);
    const auto xKnown = Isa::Both(exactD, Isa::Equal(lo2, zero));
    const auto xOnDouble =
        Isa::Either(Isa::Less(ax, Isa::Min(Isa::Mul(Isa::ExponentOf(dh), half), cxReach)),
                    Settled<Isa>(ax, nxl));

    const V p = Isa::Mul(x, y);
    const V pr = Rounded64Low<Isa>(p, Isa::MulSub(x, y, p));
    const V ap = Isa::Abs(Isa::Add(p, p));
    const V apr = Isa::SignOf(Isa::Add(pr, pr), p);
    V e3;
    const V u3 = Isa::TwoSum(ap, cy, e3);
    V lo3b;
    const V lo3 = Isa::TwoSum(e3, apr, lo3b);
    V nyl;
    const V ny = Isa::TwoSum(u3, lo3, nyl);
    const V ay = Isa::Abs(ny);
    const auto yKnown = Isa::Equal(lo3b, zero);
    const auto yOnDouble =
        Isa::Either(Isa::Less(ay, Isa::Min(Isa::Mul(Isa::ExponentOf(ap), half), cyReach)),
                    Settled<Isa>(ay, nyl));

    const auto inside = Isa::Less(s, Isa::Broadcast(16.0 * (1 - 0x1p-49)));
    const auto fine = Isa::NotLess(Isa::Min(ax, ay), Isa::Broadcast(kSmallest));
    return {nx, ny,
            Isa::Both(Isa::Both(Isa::Both(inside, fine), Isa::Both(xKnown, yKnown)),
                      Isa::Both(xOnDouble, yOnDouble))};
}

// 2^e 2^11 for c in the binade 2^e, +inf for c = 0: how far below a sum with c may lie and still
// be exact in 64 bits (see above).
template <typename Isa> [[nodiscard]] typename Isa::Vector ReachOf(typename Isa::Vector c)
{
    return Isa::Select(Isa::Equal(c, Isa::Broadcast(0.0)), Isa::Broadcast(__builtin_inf()),
                       Isa::Mul(Isa::ExponentOf(c), Isa::Broadcast(0x1p11)));
}

// A group's state in registers.
template <typename Isa> struct Lanes {
    typename Isa::Vector x;
    typename Isa::Vector y;
    typename Isa::Vector cx;
    typename Isa::Vector cxReach;
    typename Isa::Vector k;
    typename Isa::Vector keptX;
    typename Isa::Vector keptY;
    typename Isa::Vector keep;
    typename Isa::Mask held; // lanes stopped for AdvanceExactly at the block's end
};

template <typename Isa> [[nodiscard]] Lanes<Isa> Loaded(const Group<Isa>& group)
{
    const auto cx = Isa::Load(group.cx);
    return {Isa::Load(group.x),     Isa::Load(group.y),    cx,
            ReachOf<Isa>(cx),       Isa::Load(group.k),    Isa::Load(group.keptX),
            Isa::Load(group.keptY), Isa::Load(group.keep), Isa::None()};
}

template <typename Isa> void Store(Group<Isa>& group, const Lanes<Isa>& lanes)
{
    Isa::Store(group.x, lanes.x);
    Isa::Store(group.y, lanes.y);
    Isa::Store(group.k, lanes.k);
    Isa::Store(group.keptX, lanes.keptX);
    Isa::Store(group.keptY, lanes.keptY);
    Isa::Store(group.keep, lanes.keep);
}

// One step of every lane. A lane whose step is not proved, reaches the cap or repeats a z put by
// is held where it stands instead, for AdvanceExactly at the block's end; from the same z its
// next step is the same, so it stays held.
template <typename Isa>
void Advance(Lanes<Isa>& lanes, typename Isa::Vector cy, typename Isa::Vector cyReach,
             typename Isa::Vector cap)
{
    const Step<Isa> step = StepOf<Isa>(lanes.x, lanes.y, lanes.cx, cy, lanes.cxReach, cyReach);
    const auto k1 = Isa::Add(lanes.k, Isa::Broadcast(1.0));
    const auto repeat = Isa::Both(Isa::Equal(step.x, lanes.keptX), Isa::Equal(step.y, lanes.keptY));
    const auto moves = Isa::Without(Isa::Both(step.proved, Isa::Less(k1, cap)), repeat);
    lanes.held = Isa::Without(Isa::All(), moves);
    lanes.x = Isa::Select(moves, step.x, lanes.x);
    lanes.y = Isa::Select(moves, step.y, lanes.y);
    lanes.k = Isa::Select(moves, k1, lanes.k);
    const auto putBy = Isa::Both(moves, Isa::Equal(k1, lanes.keep));
    lanes.keptX = Isa::Select(putBy, step.x, lanes.keptX);
    lanes.keptY = Isa::Select(putBy, step.y, lanes.keptY);
    lanes.keep = Isa::Select(putBy, Isa::Add(lanes.keep, lanes.keep), lanes.keep);
}

// counts[i] = EscapeCountAt(cx[i], cy, stepCap) for the points' i < n (next 0), kGroups groups
// of lanes in flight so that the vector units are not waiting on one chain. Needs
// ExtendedPrecision, and the SSE state of round to nearest with subnormals kept.
template <typename Isa, int kGroups> void Counts(Points points)
{
    const double cy = points.cy;
    const int stepCap = points.stepCap;
    constexpr auto kGroupCount = static_cast<std::size_t>(kGroups);
    // Every lane starts empty, at z = c = 0, which is held where it stands.
    Group<Isa> groups[kGroupCount]{};
    for (Group<Isa>& group : groups) {
        for (std::size_t lane = 0; lane < Group<Isa>::kLanes && points.next < points.n; ++lane) {
            group.index[lane] = points.next;
            const ExactOrbit orbit = StartExactly(points.cx[points.next++], cy);
            Place(group, lane, orbit, orbit.k < stepCap, points);
        }
    }
    const auto vcy = Isa::Broadcast(cy);
    const auto cyReach = ReachOf<Isa>(vcy);
    const auto cap = Isa::Broadcast(stepCap);
    for (bool any = true; any;) {
        Lanes<Isa> lanes[kGroupCount];
        for (std::size_t g = 0; g < kGroupCount; ++g) {
            lanes[g] = Loaded(groups[g]);
        }
        // A block of steps without a branch; a held lane waits for the block's end.
        for (int i = 0; i < kBlockSteps; ++i) {
            for (std::size_t g = 0; g < kGroupCount; ++g) {
                Advance(lanes[g], vcy, cyReach, cap);
            }
        }
        any = false;
        for (std::size_t g = 0; g < kGroupCount; ++g) {
            Group<Isa>& group = groups[g];
            Store(group, lanes[g]);
            for (unsigned open = group.occupied & Isa::Bits(lanes[g].held); open != 0;
                 open &= open - 1) {
                Settle(group, static_cast<std::size_t>(__builtin_ctz(open)), points);
            }
            any = any || group.occupied != 0;
        }
    }
}

} // namespace fractal::exact_lanes
