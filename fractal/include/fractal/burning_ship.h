// The Burning Ship map and the shades of the picture. Every function here computes in 80-bit
// extended arithmetic and must run under ExtendedPrecision.
#pragma once

#include <cstdint>

namespace fractal {

inline constexpr int kStepCap = 30;

// The point of the plane under grid offset x (to the right) and y (downward) from the picture's
// centre, rounded to double as the orbit stores it.
[[nodiscard]] double PlaneX(int x);
[[nodiscard]] double PlaneY(int y);

// The number of steps, at most kStepCap, after which the orbit of c reaches a squared magnitude
// of 16.
[[nodiscard]] int EscapeCountAt(double cx, double cy);

[[nodiscard]] inline int EscapeCount(int x, int y)
{
    return EscapeCountAt(PlaneX(x), PlaneY(y));
}

// The red of a point that escaped after k steps.
[[nodiscard]] constexpr std::uint8_t RedShade(int k)
{
    return static_cast<std::uint8_t>(k * 50 % 256);
}

} // namespace fractal
