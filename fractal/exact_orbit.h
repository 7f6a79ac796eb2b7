// SPDX-License-Identifier: MIT
// One exact orbit between steps, and its step on the x87 unit, for the vector paths that run
// exact orbits in lanes and hand a lane's step here when they cannot settle it. Not inline: the
// vector files call them, and an inline copy compiled there could be the one every file links.
#pragma once

#include "fractal/extended_precision.h"

#if BURNING_SHIP_HARDWARE_EXTENDED

namespace fractal {

// The point's cx (cy is the row's), the stored z at step k, and the stored z it last put by to
// find a repeat, with the step at which it next puts z by.
struct ExactOrbit {
    double cx = 0.0;
    double zx = 0.0;
    double zy = 0.0;
    int k = 0;
    double keptX = 0.0;
    double keptY = 0.0;
    int keep = 1;
};

// The orbit of (cx, cy) at its first step, z1 = c, exact in every precision.
[[nodiscard]] ExactOrbit StartExactly(double cx, double cy);

// One test and, when it passes, one step, as EscapeCountAt has them, with the look for a repeat;
// false once the count, orbit.k, is known. Needs ExtendedPrecision.
[[nodiscard]] bool AdvanceExactly(ExactOrbit& orbit, double cy, int stepCap);

} // namespace fractal

#endif
