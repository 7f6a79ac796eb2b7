// SPDX-License-Identifier: MIT
#include "fractal/escape_rows.h"

#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"
#include "fractal/row_kernel.h"

namespace fractal {

namespace {

double GuardedPlaneY(int y)
{
    const ExtendedPrecision precision;
    return PlaneY(y);
}

} // namespace

EscapeRows::EscapeRows(int xFirst, int xLast)
{
    const ExtendedPrecision precision;
    for (int x = xFirst; x <= xLast; ++x) {
        planeX_.push_back(PlaneX(x));
    }
    counts_.resize(planeX_.size());
}

std::span<const std::uint8_t> EscapeRows::Row(int y)
{
    exactPathPoints_ += RowEscapeCounts(planeX_, GuardedPlaneY(y), counts_);
    return counts_;
}

} // namespace fractal
