// SPDX-License-Identifier: MIT
// The map's escape test and step in 80-bit extended arithmetic, each operation as the picture
// defines it: every one extended, only the stored zx and zy rounded to double. The definition and
// the exact kernel share these, so the two cannot drift apart. Needs ExtendedPrecision.
#pragma once

#include "fractal/extended_precision.h"

#if BURNING_SHIP_HARDWARE_EXTENDED

#include <cmath>

namespace fractal::extended {

using Extended = long double;

// Whether the orbit at z goes on: its squared magnitude, unrounded, below 16.
[[nodiscard]] inline bool Inside(double zx, double zy)
{
    return static_cast<Extended>(zx) * zx + static_cast<Extended>(zy) * zy < 16.0L;
}

// z <- (zx² - zy² + cx, 2|zx zy| + cy), both from the current z.
inline void Step(double& zx, double& zy, double cx, double cy)
{
    const Extended nextX = static_cast<Extended>(zx) * zx - static_cast<Extended>(zy) * zy + cx;
    const Extended nextY = 2.0L * std::fabs(static_cast<Extended>(zy) * zx) + cy;
    zx = static_cast<double>(nextX);
    zy = static_cast<double>(nextY);
}

} // namespace fractal::extended

#endif
