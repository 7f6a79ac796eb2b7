// SPDX-License-Identifier: MIT
#include "fractal/burning_ship.h"

#include "extended_step.h"
#include "fractal/extended_precision.h"
#include "fractal/soft_burning_ship.h"

namespace fractal {

#if BURNING_SHIP_HARDWARE_EXTENDED

namespace {

using Extended = long double;

// Plane units per pixel and the shift of the picture: the extended values nearest to 0.005,
// 0.2 and 0.3.
constexpr Extended kScale = 0.005L;
constexpr Extended kShiftX = 0.2L;
constexpr Extended kShiftY = 0.3L;

} // namespace

double PlaneX(int x)
{
    return static_cast<double>(static_cast<Extended>(x) * kScale - kShiftX);
}

double PlaneY(int y)
{
    return static_cast<double>(static_cast<Extended>(y) * kScale - kShiftY);
}

// The magnitude test comes first, then the step cap.
int EscapeCountAt(double cx, double cy)
{
    double zx = 0.0;
    double zy = 0.0;
    int k = 0;
    while (extended::Inside(zx, zy) && k < kStepCap) {
        extended::Step(zx, zy, cx, cy);
        ++k;
    }
    return k;
}

#else

// No 80-bit type: the same operations in software extended arithmetic.
double PlaneX(int x)
{
    return SoftPlaneX(x);
}

double PlaneY(int y)
{
    return SoftPlaneY(y);
}

int EscapeCountAt(double cx, double cy)
{
    return SoftEscapeCountAt(cx, cy);
}

#endif

} // namespace fractal
