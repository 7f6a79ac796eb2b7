// SPDX-License-Identifier: MIT
#include "fractal/escape_rows.h"

#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"
#include "fractal/row_kernel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace fractal {

namespace {

double GuardedPlaneY(int y)
{
    const ExtendedPrecision precision;
    return PlaneY(y);
}

// Points per hand-out of rows: enough that taking rows costs nothing beside computing them, few
// enough that the threads finish together (the window's rows go one at a time).
constexpr std::int64_t kPointsPerTake = 512;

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

void EscapeRows::ForEachRow(int top, int bottom, RowWrite write, parallel::Pool& pool)
{
    if (bottom <= top) {
        return;
    }
    const std::int64_t rows = std::int64_t{bottom} - top;
    const int threads = static_cast<int>(std::min<std::int64_t>(rows, pool.Threads()));
    const std::int64_t width = std::max<std::int64_t>(1, static_cast<std::int64_t>(planeX_.size()));
    // At least four takes per thread, so that a slow band of rows is shared too.
    const std::int64_t take = std::clamp<std::int64_t>(
        kPointsPerTake / width, 1, std::max<std::int64_t>(1, rows / (4 * std::int64_t{threads})));

    std::atomic<std::int64_t> next{top};
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> exactPathPoints{0};
    pool.Run(threads, [&](int /*worker*/) {
        // The x87 control word belongs to the thread: each one sets the precision itself.
        const ExtendedPrecision precision;
        std::vector<std::uint8_t> counts(planeX_.size());
        std::size_t exact = 0;
        try {
            while (!failed.load(std::memory_order_relaxed)) {
                const std::int64_t first = next.fetch_add(take, std::memory_order_relaxed);
                if (first >= bottom) {
                    break;
                }
                const std::int64_t end = std::min<std::int64_t>(first + take, bottom);
                for (auto y = static_cast<int>(first); y < end; ++y) {
                    exact += RowEscapeCounts(planeX_, PlaneY(y), counts);
                    write(y, counts);
                }
            }
        } catch (...) {
            failed.store(true, std::memory_order_relaxed);
            exactPathPoints.fetch_add(exact, std::memory_order_relaxed);
            throw;
        }
        exactPathPoints.fetch_add(exact, std::memory_order_relaxed);
    });
    exactPathPoints_ += exactPathPoints.load(std::memory_order_relaxed);
}

} // namespace fractal
