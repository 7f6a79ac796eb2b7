// SPDX-License-Identifier: MIT
// The picture's palette as the canvas takes it: the colour of each escape count, clNone for a
// point that did not escape, so that its pixel keeps the black it was cleared to.
#pragma once

#include "fractal/burning_ship.h"
#include "toolkit/canvas.h"
#include "toolkit/color.h"

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::array<toolkit::TColor, fractal::kPalette.size()> kPictureColors = [] {
    std::array<toolkit::TColor, fractal::kPalette.size()> colors{};
    for (std::size_t k = 0; k < colors.size(); ++k) {
        const auto& shade = fractal::kPalette.at(k);
        colors.at(k) =
            shade ? toolkit::RGBToColor(shade->red, shade->green, shade->blue) : toolkit::clNone;
    }
    return colors;
}();

// The colours of a view's shades (fractal::ShadeIndex), under any step cap: the interior is
// shade 0's black, drawn over the last picture rather than left as a cleared area.
inline constexpr std::array<toolkit::TColor, fractal::kShades> kViewColors = [] {
    std::array<toolkit::TColor, fractal::kShades> colors{};
    for (std::size_t k = 0; k < colors.size(); ++k) {
        const fractal::Rgb shade = fractal::ShadeColour(k);
        colors.at(k) = toolkit::RGBToColor(shade.red, shade.green, shade.blue);
    }
    return colors;
}();
