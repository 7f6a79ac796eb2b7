// SPDX-License-Identifier: MIT
#include "picture_rows.h"

#include "fractal/burning_ship.h"
#include "window_layout.h"

#include <algorithm>

PictureLayout LayoutFor(int clientWidth, int clientHeight, PictureExtent extent)
{
    PictureLayout layout;
    layout.halfWidth = clientWidth / 2;
    layout.halfHeight = clientHeight / 2;
    const int gridWidth = 2 * layout.halfWidth + 1;
    const int gridHeight = 2 * layout.halfHeight + 1;
    const bool full = extent == PictureExtent::FullGrid;
    layout.width = full ? gridWidth : MainWindowLayout().paintWidth;
    layout.height = full ? gridHeight : MainWindowLayout().paintHeight;
    layout.gridRight = std::min(gridWidth, layout.width);
    layout.gridBottom = std::min(gridHeight, layout.height);
    return layout;
}

PictureRows::PictureRows(const PictureLayout& layout)
    : layout_(layout), row_(static_cast<std::size_t>(layout.width), 0)
{
    if (layout.gridRight > 0) {
        grid_.emplace(-layout.halfWidth, layout.gridRight - 1 - layout.halfWidth);
    }
}

std::span<const std::uint32_t> PictureRows::Row(int y)
{
    std::fill(row_.begin(), row_.end(), 0U);
    if (!grid_ || y >= layout_.gridBottom) {
        return row_;
    }
    // Each escaped point in its shade; the others keep the black of the fill.
    const std::span<const std::uint8_t> counts = grid_->Row(y - layout_.halfHeight);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (const std::optional<fractal::Rgb> shade = fractal::ShadeOf(counts[i])) {
            row_[i] =
                std::uint32_t{shade->red} << 16U | std::uint32_t{shade->green} << 8U | shade->blue;
        }
    }
    return row_;
}
