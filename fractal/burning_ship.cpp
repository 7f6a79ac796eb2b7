#include "fractal/burning_ship.h"

#include "fractal/extended_precision.h"
#include "fractal/soft_burning_ship.h"

#include <cmath>

namespace fractal {

#if BURNING_SHIP_HARDWARE_EXTENDED

namespace {

using Extended = long double;

// Plane units per pixel and the shift of the picture: the extended values nearest to 0.005,
// 0.2 and 0.3.
constexpr Extended kScale = 0.005L;
constexpr Extended kShiftX = 0.2L;
constexpr Extended kShiftY = 0.3L;
constexpr Extended kEscapeBound = 16.0L;

} // namespace

double PlaneX(int x)
{
    return static_cast<double>(static_cast<Extended>(x) * kScale - kShiftX);
}

double PlaneY(int y)
{
    return static_cast<double>(static_cast<Extended>(y) * kScale - kShiftY);
}

// Every operation is extended; only the stored zx and zy are rounded to double. The magnitude
// test comes first, and its sum is compared unrounded.
int EscapeCountAt(double cx, double cy)
{
    double zx = 0.0;
    double zy = 0.0;
    int k = 0;
    while (static_cast<Extended>(zx) * zx + static_cast<Extended>(zy) * zy < kEscapeBound &&
           k < kStepCap) {
        const Extended nextX = static_cast<Extended>(zx) * zx - static_cast<Extended>(zy) * zy + cx;
        const Extended nextY = 2.0L * std::fabs(static_cast<Extended>(zy) * zx) + cy;
        zx = static_cast<double>(nextX);
        zy = static_cast<double>(nextY);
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
