// SPDX-License-Identifier: MIT
#include "fractal/burning_ship.h"

#include "extended_step.h"
#include "fractal/extended_precision.h"
#include "fractal/soft_burning_ship.h"
#include "fractal/step_cap.h"
#include "fractal/view.h"

namespace fractal {

// The button's view through the general code: x * 0.005 + (-0.2) rounds as x * 0.005 - 0.2.
double PlaneX(int x)
{
    return PlaneX(ButtonView(), x);
}

double PlaneY(int y)
{
    return PlaneY(ButtonView(), y);
}

#if BURNING_SHIP_HARDWARE_EXTENDED

// The magnitude test comes first, then the step cap.
int EscapeCountAt(double cx, double cy, int stepCap)
{
    double zx = 0.0;
    double zy = 0.0;
    int k = 0;
    while (extended::Inside(zx, zy) && k < stepCap) {
        extended::Step(zx, zy, cx, cy);
        ++k;
    }
    return k;
}

#else

// No 80-bit type: the same operations in software extended arithmetic.
int EscapeCountAt(double cx, double cy, int stepCap)
{
    return SoftEscapeCountAt(cx, cy, stepCap);
}

#endif

int EscapeCountAt(double cx, double cy)
{
    return EscapeCountAt(cx, cy, kStepCap);
}

} // namespace fractal
