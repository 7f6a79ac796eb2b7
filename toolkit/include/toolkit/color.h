// SPDX-License-Identifier: MIT
// Colours as the program gives them (TColor) and as surfaces store them.
#pragma once

#include <cstdint>

namespace toolkit {

// Red in bits 0-7, green in bits 8-15, blue in bits 16-23.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor RGBToColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return TColor{blue} << 16U | TColor{green} << 8U | TColor{red};
}

// Surfaces hold 0x00RRGGBB, the layout that both X11 TrueColor images and 32-bit DIBs present.
using Pixel = std::uint32_t;

constexpr Pixel ToPixel(TColor color)
{
    return (color & 0xFFU) << 16U | (color & 0xFF00U) | (color >> 16U & 0xFFU);
}

constexpr TColor ToColor(Pixel pixel)
{
    return ToPixel(pixel);
}

} // namespace toolkit
