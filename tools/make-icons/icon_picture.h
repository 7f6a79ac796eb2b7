// SPDX-License-Identifier: MIT
// The application icon's picture: the Burning Ship as the program draws it, red shades by escape
// count on black, for a square region of the plane that shows the whole ship.
#pragma once

#include <cstdint>
#include <vector>

// size x size pixels, rows top to bottom, as fully opaque 0xAARRGGBB. Each pixel is the mean of
// a grid of samples, so that small sizes keep the outline instead of aliasing it.
[[nodiscard]] std::vector<std::uint32_t> RenderIcon(int size);
