// SPDX-License-Identifier: MIT
// Rectangles of the plane whose every point provably never escapes, by interval arithmetic over
// the whole rectangle at once: their grid points take the step cap without an orbit of their own.
// interior.cpp holds the proof.
#pragma once

namespace fractal {

// The reals from low to high.
struct Interval {
    double low = 0.0;
    double high = 0.0;
};

// The points whose x lies in x and y in y.
struct PlaneBox {
    Interval x;
    Interval y;
};

// The points within radius of (x, y).
struct Disc {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
};

// A box holding the stored z of one 80-bit step of the map, as EscapeCountAt stores it, from every
// z of zBox and every c of cBox. Every bound of both must be finite and below 4 in magnitude.
[[nodiscard]] PlaneBox StepEnclosure(const PlaneBox& zBox, const PlaneBox& cBox);

// A disc holding the stored z of one 80-bit step of the map, as EscapeCountAt stores it, from
// every z of zDisc and every c of cDisc. Every number of both must be finite and below 4 in
// magnitude.
[[nodiscard]] Disc StepEnclosure(const Disc& zDisc, const Disc& cDisc);

// Whether every c of the box is proved to reach stepCap (kMinStepCap .. kMaxStepCap):
// EscapeCountAt(cx, cy, stepCap) == stepCap for every (cx, cy) in it. False where no proof was
// found, which says nothing of the points. Needs no particular floating-point state.
[[nodiscard]] bool StaysInside(const PlaneBox& cBox, int stepCap);

} // namespace fractal
