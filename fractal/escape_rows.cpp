// SPDX-License-Identifier: MIT
#include "fractal/escape_rows.h"

#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"
#include "fractal/row_kernel.h"
#include "row_sharing.h"

#include <cstdint>

namespace fractal {

namespace {

double GuardedPlaneY(int y)
{
    // Lives only until the return, so it covers PlaneY but not the RowEscapeCounts call that takes
    // the result.
    const ExtendedPrecision precision;
    return PlaneY(y);
}

} // namespace

// Both ends are included: 0 to 639 gives 640 columns, and xLast below xFirst gives none.
EscapeRows::EscapeRows(int xFirst, int xLast)
{
    const ExtendedPrecision precision;
    for (int x = xFirst; x <= xLast; ++x) {
        planeX_.push_back(PlaneX(x));
    }
    counts_.resize(planeX_.size());
}

// The span views counts_, which the next call overwrites.
std::span<const std::uint8_t> EscapeRows::Row(int y)
{
    exactPathPoints_ += RowEscapeCounts(planeX_, GuardedPlaneY(y), counts_);
    return counts_;
}

void EscapeRows::ForEachRow(int top, int bottom, RowWrite write, parallel::Pool& pool)
{
    exactPathPoints_ += rows::ShareRows<std::uint8_t>(
        top, bottom, planeX_.size(), pool,
        [this](int y, std::span<std::uint8_t> counts) {
            // Fills the buffer ShareRows passes in, leaving counts_ untouched.
            return RowEscapeCounts(planeX_, PlaneY(y), counts);
        },
        write);
}

} // namespace fractal
