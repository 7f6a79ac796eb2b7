// SPDX-License-Identifier: MIT
// The Burning Ship map and the colours of the picture. Every function here computes in 80-bit
// extended arithmetic and must run under ExtendedPrecision.
#pragma once

#include <array>
#include <cstddef>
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

// The shades of every picture: a point that escaped after k steps is red (k * 50) mod 256, which
// repeats every 128 steps (128 * 50 is a multiple of 256), so a count's shade is k mod 128. A point
// that reached the step cap is black, which is shade 0's colour too.
inline constexpr std::size_t kShades = 128;

[[nodiscard]] constexpr Rgb ShadeColour(std::size_t shade)
{
    return Rgb{static_cast<std::uint8_t>(shade * 50 % 256), 0, 0};
}

[[nodiscard]] constexpr std::uint8_t ShadeIndex(std::uint32_t count, int stepCap)
{
    return count < static_cast<std::uint32_t>(stepCap) ? static_cast<std::uint8_t>(count % kShades)
                                                       : 0;
}

// The colour the button's picture gives a point whose orbit took k steps: its shade for a point
// that escaped (k < kStepCap); none for one that did not, whose pixel keeps the black it was
// cleared to.
[[nodiscard]] constexpr std::optional<Rgb> ShadeOf(int k)
{
    if (k >= kStepCap) {
        return std::nullopt;
    }
    return ShadeColour(static_cast<std::size_t>(k) % kShades);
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
