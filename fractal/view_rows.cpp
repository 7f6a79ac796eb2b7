// SPDX-License-Identifier: MIT
#include "fractal/view_rows.h"

#include "fractal/extended_precision.h"
#include "fractal/row_kernel.h"
#include "row_sharing.h"

#include <algorithm>

namespace fractal {

ViewRows::ViewRows(const View& view, int xFirst, int xLast) : view_(view)
{
    const ExtendedPrecision precision;
    view_.stepCap = std::clamp(view.stepCap, kMinStepCap, kMaxStepCap);
    for (int x = xFirst; x <= xLast; ++x) {
        planeX_.push_back(PlaneX(view_, x));
    }
    counts_.resize(planeX_.size());
}

std::span<const StepCount> ViewRows::Row(int y)
{
    const double cy = [this, y] {
        const ExtendedPrecision precision;
        return PlaneY(view_, y);
    }();
    exactPathPoints_ += RowStepCounts(planeX_, cy, view_.stepCap, counts_);
    return counts_;
}

void ViewRows::ForEachRow(int top, int bottom, RowWrite write, parallel::Pool& pool)
{
    exactPathPoints_ += rows::ShareRows<StepCount>(
        top, bottom, planeX_.size(), pool,
        [this](int y, std::span<StepCount> counts) {
            return RowStepCounts(planeX_, PlaneY(view_, y), view_.stepCap, counts);
        },
        write);
}

} // namespace fractal
