// SPDX-License-Identifier: MIT
#include "picture_rows.h"

#include "fractal/burning_ship.h"
#include "window_layout.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The colour of a count as its bytes R, G, B.
std::array<std::uint8_t, 3> ColourOf(std::size_t count)
{
    const fractal::Rgb colour = fractal::kPalette.at(count).value_or(fractal::Rgb{});
    return {colour.red, colour.green, colour.blue};
}

} // namespace

PictureLayout LayoutFor(int clientWidth, int clientHeight, PictureArea area)
{
    PictureLayout layout;
    layout.halfWidth = clientWidth / 2;
    layout.halfHeight = clientHeight / 2;
    const int gridWidth = 2 * layout.halfWidth + 1;
    const int gridHeight = 2 * layout.halfHeight + 1;
    const bool full = area == PictureArea::FullGrid;
    layout.width = full ? gridWidth : MainWindowLayout().paintWidth;
    layout.height = full ? gridHeight : MainWindowLayout().paintHeight;
    layout.gridRight = std::min(gridWidth, layout.width);
    layout.gridBottom = std::min(gridHeight, layout.height);
    return layout;
}

PictureRows::PictureRows(const PictureLayout& layout)
    : layout_(layout), counts_(static_cast<std::size_t>(layout.width), fractal::kStepCap)
{
    if (layout.gridRight > 0) {
        grid_.emplace(-layout.halfWidth, layout.gridRight - 1 - layout.halfWidth);
    }
    for (std::size_t left = 0; left < kShades; ++left) {
        for (std::size_t right = 0; right < kShades; ++right) {
            const auto from = ColourOf(left);
            const auto to = ColourOf(right);
            std::uint32_t bytes = 0;
            // In memory order, so that a copy of the first three bytes is the pixel.
            auto* out = reinterpret_cast<std::uint8_t*>(&bytes);
            for (std::size_t i = 0; i < 3; ++i) {
                out[i] = static_cast<std::uint8_t>(to.at(i) - from.at(i));
            }
            difference_.at(left).at(right) = bytes;
        }
    }
}

std::size_t PictureRows::PngRowBytes() const
{
    return 1 + (3 * counts_.size());
}

void PictureRows::PngRow(int y, std::span<std::uint8_t> out)
{
    if (out.size() != PngRowBytes()) {
        throw std::invalid_argument("a PNG row of the wrong size");
    }
    if (grid_ && y < layout_.gridBottom) {
        const std::span<const std::uint8_t> grid = grid_->Row(y - layout_.halfHeight);
        std::copy(grid.begin(), grid.end(), counts_.begin());
    } else {
        std::fill(counts_.begin(), counts_.end(), fractal::kStepCap);
    }
    constexpr std::uint8_t kSub = 1;
    out[0] = kSub;
    if (counts_.empty()) {
        return;
    }
    // Left of the first pixel, PNG counts black.
    std::size_t left = fractal::kStepCap;
    std::uint8_t* pixel = out.data() + 1;
    const std::size_t last = counts_.size() - 1;
    for (std::size_t x = 0; x < last; ++x) {
        const std::size_t count = std::min<std::size_t>(counts_[x], kShades - 1);
        // Four bytes where three are the pixel's: the fourth is the next pixel's to overwrite.
        std::memcpy(pixel, &difference_[left][count], 4);
        pixel += 3;
        left = count;
    }
    const std::size_t count = std::min<std::size_t>(counts_[last], kShades - 1);
    std::memcpy(pixel, &difference_[left][count], 3);
}
