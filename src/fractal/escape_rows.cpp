/*
 * Computes escape counts one row at a time for the columns xFirst to xLast, both included, whose
 * plane coordinates are worked out once and reused for each row.
 */
#include "src/fractal/escape_rows.h"

#include "src/fractal/burning_ship.h"
#include "src/fractal/extended_precision.h"
#include "src/fractal/row_kernel.h"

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

// The span views counts_, which the next call fills again.
std::span<const std::uint8_t> EscapeRows::Row(int y)
{
    exactPathPoints_ += RowEscapeCounts(planeX_, GuardedPlaneY(y), counts_);
    return counts_;
}
