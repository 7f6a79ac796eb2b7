// SPDX-License-Identifier: MIT
// A picture handed to the window system by value: rows top to bottom, 0x00RRGGBB pixels.
#pragma once

#include "toolkit/color.h"

#include <vector>

namespace toolkit {

struct PixelImage {
    int width = 0;
    int height = 0;
    // width * height pixels.
    std::vector<Pixel> pixels;
};

} // namespace toolkit
