// SPDX-License-Identifier: MIT
#include "picture_rows.h"

#include "fractal/burning_ship.h"
#include "window_layout.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The colour of a shade as its bytes R, G, B.
constexpr std::array<std::uint8_t, 3> ColourOf(std::size_t shade)
{
    const fractal::Rgb colour = fractal::ShadeColour(shade);
    return {colour.red, colour.green, colour.blue};
}

} // namespace

// Both halves round down, so client widths 4 and 5 each give halfWidth 2 and a grid of 5 columns.
// The view keeps its default; a caller that wants another sets it before PictureRows is built.
PictureLayout ImageLayout(int width, int height, int clientWidth, int clientHeight)
{
    PictureLayout layout;
    layout.width = width;
    layout.height = height;
    layout.clientWidth = clientWidth;
    layout.clientHeight = clientHeight;
    layout.halfWidth = clientWidth / 2;
    layout.halfHeight = clientHeight / 2;
    // The grid is cut where the image ends: client width 4 in an image 4 wide gives min(5, 4), so
    // its fifth column is left out.
    layout.gridRight = std::min(2 * layout.halfWidth + 1, width);
    layout.gridBottom = std::min(2 * layout.halfHeight + 1, height);
    return layout;
}

PictureLayout LayoutFor(int clientWidth, int clientHeight, PictureArea area)
{
    // An even side grows by one: client width 800 gives an image 801 wide, so ImageLayout cuts
    // nothing off the grid.
    if (area == PictureArea::FullGrid) {
        return ImageLayout(2 * (clientWidth / 2) + 1, 2 * (clientHeight / 2) + 1, clientWidth,
                           clientHeight);
    }
    return ImageLayout(MainWindowLayout().paintWidth, MainWindowLayout().paintHeight, clientWidth,
                       clientHeight);
}

PictureRows::PictureRows(const PictureLayout& layout)
    : layout_(layout), shades_(static_cast<std::size_t>(layout.width), 0)
{
    // The offsets count from the centre, both ends included: with halfWidth 2 and gridRight 4 they
    // run from -2 to 1. An image of no width gets no grid.
    if (layout.gridRight > 0) {
        grid_.emplace(layout.view, -layout.halfWidth, layout.gridRight - 1 - layout.halfWidth);
    }
    // Each pair of neighbouring shades is worked out once here, so that PngRow only copies bytes
    // for a pixel.
    for (std::size_t left = 0; left < fractal::kShades; ++left) {
        for (std::size_t right = 0; right < fractal::kShades; ++right) {
            const auto from = ColourOf(left);
            const auto to = ColourOf(right);
            std::uint32_t bytes = 0;
            // In memory order, so that a copy of the first three bytes is the pixel.
            auto* out = reinterpret_cast<std::uint8_t*>(&bytes);
            for (std::size_t i = 0; i < 3; ++i) {
                // The cast wraps modulo 256, as the Sub filter wants: from 200 to 10 is -190,
                // stored as 66.
                out[i] = static_cast<std::uint8_t>(to.at(i) - from.at(i));
            }
            difference_.at(left).at(right) = bytes;
        }
    }
}

std::size_t PictureRows::PngRowBytes() const
{
    return 1 + (3 * shades_.size());
}

void PictureRows::PngRow(int y, std::span<std::uint8_t> out)
{
    // The copies below go through a bare pointer with no bounds check, so the size must be right
    // before anything is written.
    if (out.size() != PngRowBytes()) {
        throw std::invalid_argument("a PNG row of the wrong size");
    }
    // Row() takes an offset from the centre, so image row 0 asks for -halfHeight. Only the grid's
    // columns are written; those to its right keep the 0 they were made with.
    if (grid_ && y < layout_.gridBottom) {
        const std::span<const fractal::StepCount> grid = grid_->Row(y - layout_.halfHeight);
        const int cap = layout_.view.stepCap;
        std::transform(grid.begin(), grid.end(), shades_.begin(),
                       [cap](fractal::StepCount count) { return fractal::ShadeIndex(count, cap); });
    } else {
        std::fill(shades_.begin(), shades_.end(), 0);
    }
    constexpr std::uint8_t kSub = 1;
    out[0] = kSub;
    if (shades_.empty()) {
        return;
    }
    // Left of the first pixel, PNG counts black.
    std::size_t left = 0;
    std::uint8_t* pixel = out.data() + 1;
    const std::size_t last = shades_.size() - 1;
    // The last pixel stands apart because a copy of four bytes there would pass the end of out.
    // For two pixels out has 7 bytes: the first copy fills 1 to 4, the last 4 to 6.
    for (std::size_t x = 0; x < last; ++x) {
        const std::size_t shade = shades_[x];
        // Four bytes where three are the pixel's: the fourth is the next pixel's to overwrite.
        std::memcpy(pixel, &difference_[left][shade], 4);
        pixel += 3;
        left = shade;
    }
    std::memcpy(pixel, &difference_[left][shades_[last]], 3);
}
