// SPDX-License-Identifier: MIT
// The image that the render writes, a row at a time: the paint area as a click leaves it, or the
// whole grid of the picture's points, for a given client size of the window.
#pragma once

#include "fractal/burning_ship.h"
#include "fractal/escape_rows.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum class PictureArea {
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

[[nodiscard]] PictureLayout LayoutFor(int clientWidth, int clientHeight, PictureArea area);

// The rows of one layout for one thread: each thread that draws rows has its own.
class PictureRows {
public:
    explicit PictureRows(const PictureLayout& layout);

    [[nodiscard]] const PictureLayout& Layout() const { return layout_; }

    // The bytes of a row as a PNG file holds it: the filter type byte, then 3 a pixel.
    [[nodiscard]] std::size_t PngRowBytes() const;
    // Image row y, 0 to height - 1, into out (PngRowBytes() bytes) with PNG's Sub filter: each
    // pixel's red, green and blue less those of the pixel to its left, modulo 256. A run of one
    // shade becomes a run of zeros. Call it under fractal::ExtendedPrecision.
    void PngRow(int y, std::span<std::uint8_t> out);

private:
    // Escape counts 0 to kStepCap: the last is black, as are the pixels beyond the grid.
    static constexpr std::size_t kShades = fractal::kPalette.size();

    PictureLayout layout_;
    std::optional<fractal::EscapeRows> grid_; // the kernel that the window's click uses
    std::vector<std::uint8_t> counts_;        // the row's counts, black beyond the grid
    // The Sub-filtered bytes of a pixel of count [right] after one of count [left], as R, G, B
    // and a spare byte.
    std::array<std::array<std::uint32_t, kShades>, kShades> difference_{};
};
