// SPDX-License-Identifier: MIT
// A picture as the tests compare them: rows of 0x00RRGGBB, from the screen, a file or the model.
#pragma once

#include "toolkit/geometry.h"

#include <cstdint>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    [[nodiscard]] std::uint32_t At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    [[nodiscard]] bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// Room for width x height pixels.
[[nodiscard]] inline std::size_t Area(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// The part of image inside rect, which must lie within it.
[[nodiscard]] Image Crop(const Image& image, const toolkit::Rect& rect);

// How many pixels of shown differ from expected, over the part both cover from their top-left
// corner; a pixel's top byte (a file's alpha) is not compared.
[[nodiscard]] int Differences(const Image& shown, const Image& expected);
