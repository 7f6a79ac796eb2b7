// SPDX-License-Identifier: MIT
// The Burning Ship map and the colours of the picture. Every function here computes in 80-bit
// extended arithmetic and must run under ExtendedPrecision.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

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

// A colour of the picture, 8 bits a channel.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The colour the picture gives a point whose orbit took k steps: for a point that escaped
// (k < kStepCap) a red shade, 50 a step and wrapping at 256; none for one that did not, whose
// pixel keeps the black it was cleared to.
[[nodiscard]] constexpr std::optional<Rgb> ShadeOf(int k)
{
    if (k >= kStepCap) {
        return std::nullopt;
    }
    return Rgb{static_cast<std::uint8_t>(k * 50 % 256), 0, 0};
}

// The picture's palette: the colour of each count an orbit can take, 0 to kStepCap, as ShadeOf
// gives it. The window's click, the render and the benchmark all colour their pixels from it.
using Palette = std::array<std::optional<Rgb>, kStepCap + 1>;
inline constexpr Palette kPalette = [] {
    Palette palette{};
    for (int k = 0; k <= kStepCap; ++k) {
        palette.at(static_cast<std::size_t>(k)) = ShadeOf(k);
    }
    return palette;
}();

} // namespace fractal
