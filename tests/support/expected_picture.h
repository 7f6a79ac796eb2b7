// SPDX-License-Identifier: MIT
// The picture a click must leave in the paint area, straight from its definition: the grid
// centred on the paint-area pixel at half the client size, each point in the shade of its escape
// count, black where it did not escape and beyond the grid. Every picture test compares with it.
#pragma once

#include "image.h"

#include <cstdint>

// Paint-area pixel (x, y), as 0x00RRGGBB, after a click at this client size.
[[nodiscard]] std::uint32_t ExpectedPixel(int x, int y, int clientWidth, int clientHeight);

// The part of the paint area that this client size shows (clipped at the client area's right
// and bottom edges), in paint-area coordinates from its top-left corner, after a click.
[[nodiscard]] Image ExpectedPaintArea(int clientWidth, int clientHeight);

// Where the shown part lies, in client coordinates; empty when the client area hides it all.
[[nodiscard]] toolkit::Rect ShownPaintArea(int clientWidth, int clientHeight);
