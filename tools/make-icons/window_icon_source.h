// SPDX-License-Identifier: MIT
// The Linux window's icon as a C++ source of the X11 back end: the images in the layout of the
// window's _NET_WM_ICON property, compiled in rather than read at run time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct SquareImage {
    int size = 0; // width and height
    // size x size, rows top to bottom, as 0xAARRGGBB.
    std::vector<std::uint32_t> pixels;
};

// A source that defines toolkit::WindowIconProperty() (backends/window_icon/window_icon.h) over the
// images in the order given. Throws std::invalid_argument for an image whose pixels do not fill
// its sides.
[[nodiscard]] std::string WindowIconSource(std::span<const SquareImage> images);
