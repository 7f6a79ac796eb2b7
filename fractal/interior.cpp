// SPDX-License-Identifier: MIT
#include "fractal/interior.h"

#include "fractal/step_cap.h"

#include <algorithm>
#include <cmath>

// Why every point of a proved box reaches the cap
//
// EscapeCountAt(c, N) is N exactly when the stored z_n of c's orbit passes the test (its extended
// squared magnitude below 16) at every n from 0 to N - 1. z_0 = 0 always passes and z_1 = c
// exactly. The proof carries sets S_1, S_2, ... of the plane, S_1 holding the box C of c and
// S_{n+1} = StepEnclosure(S_n, S_1), each of which holds the stored z_n of every c of C, by
// induction from the enclosures below. It is tried with boxes of intervals, then with discs:
// every Jacobian of the map is 2|z| times an orthogonal matrix (avx2_orbit_kernel.cpp), so a disc
// stretches by exactly the orbit's own factor, where a box turned a little each step and boxed
// again grows by up to 2(|x| + |y|); a box fits the thin sets of orbits along an axis better.
//
// Rounding. u = 2^-53 and v = 2^-64 are the unit roundoffs of double and extended, as in
// avx2_kernel.cpp. Nothing here sets a rounding mode: a double operation in any mode errs by less
// than one unit in the last place, e|s| with e = 2^-52, plus a crumb below 2^-1016 where the
// result is subnormal or subnormals are flushed or read as zero (every operand here is below 32).
// Up(s) = RN(RN(s (1 + 2^-48)) + 2^-1000) bounds from above any nonnegative value that s was
// computed as with at most twelve roundings of nonnegative terms (sums, products, squares, a
// square root, which halves the relative error of its operand): (1 - e)^14 (1 + 16e) > 1, and
// 2^-1000 outweighs every crumb. Norm(x, y) = RN(sqrt(RN(RN(x²) + RN(y²)))) takes four of them.
//
// The 80-bit step. For z and c whose every value, exact or rounded, in the step is at most M in
// magnitude, the step rounds four times in extended in x (x², y², the difference, the sum) and
// twice in y (the product, the sum; the doubling is exact), then once to double; so the stored z'
// lies within 4.01vM + uM(1 + 4.01v) + 2^-1075 <= 0.51eM of the exact map f(z) in each
// coordinate, 0.73eM in all.
//
// Boxes. Let every bound of zBox and cBox be finite and below 4. With a and A the least and the
// largest |x| over zBox (a = 0 where it straddles 0) and b, B those of |y|, x² ranges over
// [a², A²], y² over [b², B²] and |x||y| over [ab, AB], independently of each other and of c, so
//   x' in [a² - B² + cx.low, A² - b² + cx.high],   y' in [2ab + cy.low, 2AB + cy.high].
// M = A² + B² + max |cx| bounds every value of the x part, exact or rounded, N = 2AB + max |cy|
// of the y part. Each bound here rounds at most four times before it is widened, each rounding
// within e(1 + e)²M, which leaves it within 3.01eM of its exact expression; the widening's own
// rounding errs by 1.01eM more; for y, 1.51eN and 1.01eN. The widening is
// RN(RN(M' 2^-49) + 2^-1000), M' the computed M >= M(1 - e)^4 - 2^-1014, at least 7.99eM:
// more than 3.01eM + 1.01eM + 0.51eM and every crumb. So each low bound lies below every stored
// z' of the boxes and each high bound above. The test: X and Y, the largest |x| and |y| over a box
// whose bounds are below 4, are magnitudes of bounds, exact; every z of it has
// x² + y² <= X² + Y² = T, so its 80-bit test value RN64(RN64(x²) + RN64(y²)) is at most
// T(1 + v)²; the computed RN(RN(X²) + RN(Y²)) is at least T(1 - e)² - 2^-1015, so where it is at
// most 15.75 the test value is below 16.
//
// Discs. Let z lie in the disc of centre m and radius r, c in that of centre c0 and radius rc, all
// below 4. With w = (|x|, |y|) the map is f(z) = w² + c as complex numbers, and
// ||w - w_m|| <= ||z - m|| <= r, so |w² - w_m²| = |w - w_m| |w + w_m| <= r(2|m| + r): the exact
// step lies within r(2|m| + r) + rc of f(m) with c0 for c. M = (|m| + r)² + |c0| + rc bounds
// every value, exact or rounded, of the step of such a z and c and of the centre's, since
// x² + y² <= (|m| + r)² and |c| <= |c0| + rc. The centre, computed from m in doubles, rounds four
// times in x and twice in y, each within e(1 + e)²M: 3.01eM and 1.51eM, 3.37eM in all. The new
// radius is Up(r(2 Up(Norm(m)) + r) + rc + M' 2^-49), M' the computed M >= M(1 - e)^6 -
// 2^-1014; M' 2^-49 >= 7.99eM covers the 0.73eM + 3.37eM of both steps' roundings, and the rest
// the stretching. So every stored z' lies in the new disc. The test: R = Up(Up(Norm(m)) + r)
// bounds |z| over the disc, every z of it has x² + y² <= R², and Up(R²) <= 15.75 puts its test
// value, at most R²(1 + v)², below 16. A disc lies inside another where
// Up(Up(Norm(m - m')) + r) <= r'. The first disc has the box's centre, rounded, and for radius Up
// of the distance to its farthest corner.
//
// A loop. Let S_1 .. S_{l-1} all pass the test and S_l lie inside S_k for some k < l. For n >= k
// let j(n) = k + (n - k) mod (l - k); then every c's z_n lies in S_{j(n)}: for n < l that is S_n
// itself, z_l lies in S_l, inside S_k, and from z_n in S_j (k <= j < l) the enclosure puts z_{n+1}
// in S_{j+1}, which is S_l, inside S_k, when j + 1 = l. Every set S_k .. S_{l-1} passed, so every
// test of every orbit passes: every count is the cap, whatever the cap. Without a loop, the sets
// S_1 .. S_{N-1} all passing prove the count for the cap N alone.
//
// Where the orbits contract, the sets approach a loop of sets, but from below in size (S_1 is
// small), so that no later set would lie inside an earlier one. A set replaced by a larger one
// still holds every z_n, and the proof runs on from it unchanged: at steps 8, 16, 32, ... (Brent's
// way, for loops of any period) the set is made a little wider, tested again in its place, and
// kept, and where the map contracts over a turn the sets after it come back inside it. A test
// that may fail, or no loop by the cap, proves nothing.

namespace fractal {

namespace {

constexpr double kTestLimit = 15.75;
constexpr double kLimit = 4.0;
constexpr double kUpward = 1.0 + 0x1p-48;
constexpr double kCrumbs = 0x1p-1000;
// The margin of both steps' roundings, 16u of the values' magnitude.
constexpr double kRounding = 0x1p-49;
// The first step at which a set is widened and kept, and by how much on each side, relative to its
// width: enough for a contracting loop of sets to come back inside, little enough not to stretch
// one that barely contracts (measured over the explorer's views).
constexpr int kFirstKeep = 8;
constexpr double kWidening = 0x1p-9;

double Up(double value)
{
    return value * kUpward + kCrumbs;
}

double Norm(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// The least and the largest |t| over an interval.
struct Magnitudes {
    double least;
    double most;
};

Magnitudes MagnitudesOf(Interval interval)
{
    if (interval.low >= 0.0) {
        return {interval.low, interval.high};
    }
    if (interval.high <= 0.0) {
        return {-interval.high, -interval.low};
    }
    return {0.0, std::max(-interval.low, interval.high)};
}

double Largest(Interval interval)
{
    return std::max(std::fabs(interval.low), std::fabs(interval.high));
}

bool Small(double value)
{
    return std::fabs(value) < kLimit; // false for a NaN
}

// Every bound finite and below 4, and every point of the box passing the test.
bool Passes(const PlaneBox& box)
{
    if (!(Small(box.x.low) && Small(box.x.high) && Small(box.y.low) && Small(box.y.high))) {
        return false;
    }
    const double x = Largest(box.x);
    const double y = Largest(box.y);
    return x * x + y * y <= kTestLimit;
}

bool Passes(const Disc& disc)
{
    if (!(Small(disc.x) && Small(disc.y) && Small(disc.radius))) {
        return false;
    }
    const double reach = Up(Up(Norm(disc.x, disc.y)) + disc.radius);
    return Up(reach * reach) <= kTestLimit;
}

bool Within(Interval inner, Interval outer)
{
    return outer.low <= inner.low && inner.high <= outer.high;
}

bool Within(const PlaneBox& inner, const PlaneBox& outer)
{
    return Within(inner.x, outer.x) && Within(inner.y, outer.y);
}

bool Within(const Disc& inner, const Disc& outer)
{
    return Up(Up(Norm(inner.x - outer.x, inner.y - outer.y)) + inner.radius) <= outer.radius;
}

// Wider by a 256th about the same middle, and a little more: any larger set holds what this one
// held, so the rounding needs no care.
Interval Widened(Interval interval)
{
    const double reach = (interval.high - interval.low) * kWidening + Largest(interval) * 0x1p-40;
    return {interval.low - reach, interval.high + reach};
}

PlaneBox Widened(const PlaneBox& box)
{
    return {Widened(box.x), Widened(box.y)};
}

Disc Widened(const Disc& disc)
{
    return {disc.x, disc.y, (1.0 + 2.0 * kWidening) * disc.radius};
}

// A disc holding the box: its centre's, and the distance to the farthest corner.
Disc DiscOf(const PlaneBox& box)
{
    const double x = (box.x.low + box.x.high) * 0.5;
    const double y = (box.y.low + box.y.high) * 0.5;
    const double dx = std::max(box.x.high - x, x - box.x.low);
    const double dy = std::max(box.y.high - y, y - box.y.low);
    return {x, y, Up(Norm(dx, dy))};
}

// The proof above over sets of one shape, from c's set.
template <typename Shape> bool Proved(const Shape& c, int stepCap)
{
    Shape set = c;
    Shape kept = c;
    bool keeping = false;
    int keepAt = kFirstKeep;
    for (int n = 1; n < stepCap; ++n) {
        // set is S_n.
        if (!Passes(set)) {
            return false;
        }
        if (n == keepAt) {
            set = Widened(set);
            if (!Passes(set)) {
                return false;
            }
            kept = set;
            keeping = true;
            keepAt = keepAt > stepCap / 2 ? stepCap : 2 * keepAt;
        }
        set = StepEnclosure(set, c);
        if (keeping && Within(set, kept)) {
            return true;
        }
    }
    return true;
}

} // namespace

PlaneBox StepEnclosure(const PlaneBox& zBox, const PlaneBox& cBox)
{
    const Magnitudes x = MagnitudesOf(zBox.x);
    const Magnitudes y = MagnitudesOf(zBox.y);
    const double xMost = x.most * x.most;
    const double yMost = y.most * y.most;
    const double productMost = 2.0 * (x.most * y.most);
    const double widthX = (xMost + yMost + Largest(cBox.x)) * kRounding + kCrumbs;
    const double widthY = (productMost + Largest(cBox.y)) * kRounding + kCrumbs;
    return {
        {((x.least * x.least - yMost) + cBox.x.low) - widthX,
         ((xMost - y.least * y.least) + cBox.x.high) + widthX},
        {(2.0 * (x.least * y.least) + cBox.y.low) - widthY, (productMost + cBox.y.high) + widthY},
    };
}

Disc StepEnclosure(const Disc& zDisc, const Disc& cDisc)
{
    const double ax = std::fabs(zDisc.x);
    const double ay = std::fabs(zDisc.y);
    const double norm = Up(Norm(zDisc.x, zDisc.y));
    const double reach = norm + zDisc.radius;
    const double magnitude = reach * reach + Up(Norm(cDisc.x, cDisc.y)) + cDisc.radius;
    return {(ax * ax - ay * ay) + cDisc.x, 2.0 * (ax * ay) + cDisc.y,
            Up(zDisc.radius * (2.0 * norm + zDisc.radius) + cDisc.radius + magnitude * kRounding)};
}

bool StaysInside(const PlaneBox& cBox, int stepCap)
{
    return Proved(cBox, stepCap) || Proved(DiscOf(cBox), stepCap);
}

} // namespace fractal
