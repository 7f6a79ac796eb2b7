// SPDX-License-Identifier: MIT
// The picture a click must leave in the paint area, straight from its definition: the grid
// centred on the paint-area pixel at half the client size, each point in the shade of its escape
// count, black where it did not escape and beyond the grid. Every picture test compares with it.
#pragma once

#include "image.h"

#include <cstdint>
#include <functional>

// Paint-area pixel (x, y), as 0x00RRGGBB, after a click at this client size.
[[nodiscard]] std::uint32_t ExpectedPixel(int x, int y, int clientWidth, int clientHeight);

// The part of the paint area that this client size shows (clipped at the client area's right
// and bottom edges), in paint-area coordinates from its top-left corner, after a click.
[[nodiscard]] Image ExpectedPaintArea(int clientWidth, int clientHeight);

// Where the shown part lies, in client coordinates; empty when the client area hides it all.
[[nodiscard]] toolkit::Rect ShownPaintArea(int clientWidth, int clientHeight);

// The shown paint area over a rectangle of device pixels on a scaled display, by the pixel-centre
// rule: each device pixel the colour of the client pixel under its centre, source(device
// coordinate) giving that client coordinate; background outside the shown paint area.
[[nodiscard]] Image ExpectedScaledPicture(const toolkit::Rect& device, int clientWidth,
                                          int clientHeight, const std::function<int(int)>& source,
                                          std::uint32_t background);
