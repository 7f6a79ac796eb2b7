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

// The colours of a view's counts under any step cap, by byte: index k % 128 for a count k below
// the cap, kViewInterior for one that reached it. Red (k * 50) mod 256 repeats every 128 steps
// (128 * 50 is a multiple of 256), so 128 shades give every count's.
inline constexpr std::size_t kViewShades = 128;
inline constexpr std::uint8_t kViewInterior = kViewShades;
inline constexpr std::array<toolkit::TColor, kViewShades + 1> kViewColors = [] {
    std::array<toolkit::TColor, kViewShades + 1> colors{};
    for (std::size_t k = 0; k < kViewShades; ++k) {
        colors.at(k) = toolkit::RGBToColor(static_cast<std::uint8_t>(k * 50 % 256), 0, 0);
    }
    // Drawn over the last picture rather than a cleared area, so the interior is black itself.
    colors.at(kViewShades) = toolkit::clBlack;
    return colors;
}();
static_assert([] {
    for (std::size_t k = 0; k + 1 < kPictureColors.size(); ++k) {
        if (kViewColors.at(k % kViewShades) != kPictureColors.at(k)) {
            return false;
        }
    }
    return true;
}());

// A count's index in kViewColors under this step cap.
constexpr std::uint8_t ViewColorIndex(std::uint32_t count, int stepCap)
{
    return count >= static_cast<std::uint32_t>(stepCap)
               ? kViewInterior
               : static_cast<std::uint8_t>(count % kViewShades);
}
