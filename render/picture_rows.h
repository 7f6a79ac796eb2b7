// SPDX-License-Identifier: MIT
// The image that the render writes, a row at a time: the paint area as a click leaves it, or the
// whole grid of the picture's points, for a given client size of the window.
#pragma once

#include "fractal/escape_rows.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum class PictureExtent {
    // The main window's paint area: black, then the grid from its top-left corner, cut off at its
    // edges.
    PaintArea,
    // Every grid point, (2 * (width / 2) + 1) x (2 * (height / 2) + 1).
    FullGrid,
};

// Where the grid lies in the image: its point at offset (x, y) from the centre is image pixel
// (halfWidth + x, halfHeight + y), as the click draws it on the paint area.
struct PictureLayout {
    int width = 0;
    int height = 0;
    int halfWidth = 0;
    int halfHeight = 0;
    // The image columns and rows that show grid points: [0, gridRight) x [0, gridBottom).
    int gridRight = 0;
    int gridBottom = 0;
};

[[nodiscard]] PictureLayout LayoutFor(int clientWidth, int clientHeight, PictureExtent extent);

class PictureRows {
public:
    explicit PictureRows(const PictureLayout& layout);

    [[nodiscard]] const PictureLayout& Layout() const { return layout_; }
    // Image row y, 0 to height - 1, as 0x00RRGGBB; valid until the next call.
    [[nodiscard]] std::span<const std::uint32_t> Row(int y);

private:
    PictureLayout layout_;
    std::optional<fractal::EscapeRows> grid_; // the kernel that the window's click uses
    std::vector<std::uint32_t> row_;
};
