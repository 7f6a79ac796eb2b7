// SPDX-License-Identifier: MIT
#include "fractal/soft_burning_ship.h"

#include "fractal/burning_ship.h"
#include "fractal/soft_extended.h"
#include "fractal/step_cap.h"

namespace fractal {

namespace {

// The extended values nearest to 0.005, 0.2 and 0.3, as the x87 constants 0.005L, 0.2L, 0.3L.
constexpr SoftExtended kScale = SoftExtended::FromParts(false, -71, 0xA3D70A3D70A3D70AU);
constexpr SoftExtended kShiftX = SoftExtended::FromParts(false, -66, 0xCCCCCCCCCCCCCCCDU);
constexpr SoftExtended kShiftY = SoftExtended::FromParts(false, -65, 0x999999999999999AU);
// The square of the escape radius 4, so the loop needs no square root.
constexpr SoftExtended kEscapeBound = SoftExtended::FromParts(false, 0, 16);
constexpr SoftExtended kTwo = SoftExtended::FromParts(false, 0, 2);

SoftExtended Extend(double value)
{
    return SoftExtended::FromDouble(value);
}

SoftExtended Square(double value)
{
    return Extend(value) * Extend(value);
}

} // namespace

// Rounds to 64 bits after the product and again after the difference, then to double. Column 40
// lands at about 0: 40 * 0.005 - 0.2.
double SoftPlaneX(int x)
{
    return (SoftExtended::FromInt(x) * kScale - kShiftX).ToDouble();
}

double SoftPlaneY(int y)
{
    return (SoftExtended::FromInt(y) * kScale - kShiftY).ToDouble();
}

int SoftEscapeCountAt(double cx, double cy)
{
    return SoftEscapeCountAt(cx, cy, kStepCap);
}

// z returns to double after each step, so the order of the roundings can affect the count. The
// bound is strict: cx = 4, cy = 0 gives z = 4 after one step, 16 < 16 fails, and the result is 1.
int SoftEscapeCountAt(double cx, double cy, int stepCap)
{
    double zx = 0.0;
    double zy = 0.0;
    int k = 0;
    while (Square(zx) + Square(zy) < kEscapeBound && k < stepCap) {
        // Both coordinates are computed from the old zx and zy before either is overwritten.
        const SoftExtended nextX = Square(zx) - Square(zy) + Extend(cx);
        const SoftExtended nextY = kTwo * (Extend(zy) * Extend(zx)).Abs() + Extend(cy);
        zx = nextX.ToDouble();
        zy = nextY.ToDouble();
        ++k;
    }
    return k;
}

} // namespace fractal
