// SPDX-License-Identifier: MIT
// The image that the render writes, a row at a time: the paint area as a click leaves it, the
// whole grid of the picture's points, for a given client size of the window, or a picture of any
// size; of the button's view or any other.
#pragma once

#include "fractal/burning_ship.h"
#include "fractal/step_cap.h"
#include "fractal/view.h"
#include "fractal/view_rows.h"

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
    // The client size whose halves are the grid centre, as the file's text records it.
    int clientWidth = 0;
    int clientHeight = 0;
    fractal::View view = fractal::ButtonView();
};

[[nodiscard]] PictureLayout LayoutFor(int clientWidth, int clientHeight, PictureArea area);

// An image of width x height whose grid centre is at half the client size, its grid
// (2 * (clientWidth / 2) + 1) x (2 * (clientHeight / 2) + 1) from the top-left corner and black
// beyond: each of the above, and a picture every pixel of which is a grid point, whose client
// size is its own.
[[nodiscard]] PictureLayout ImageLayout(int width, int height, int clientWidth, int clientHeight);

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
    PictureLayout layout_;
    std::optional<fractal::ViewRows> grid_;
    std::vector<std::uint8_t> shades_; // the row's shades, black beyond the grid
    // The Sub-filtered bytes of a pixel of shade [right] after one of shade [left], as R, G, B
    // and a spare byte.
    std::array<std::array<std::uint32_t, fractal::kShades>, fractal::kShades> difference_{};
};
