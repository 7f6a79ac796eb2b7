// SPDX-License-Identifier: MIT
// Rows shared out between the pool's threads, for the button's rows and a view's alike.
#pragma once

#include "fractal/extended_precision.h"
#include "parallel/pool.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fractal::rows {

// Points per hand-out of rows: enough that taking rows costs nothing beside computing them, few
// enough that the threads finish together (the window's rows go one at a time).
inline constexpr std::int64_t kPointsPerTake = 512;

// For each y in [top, bottom): counts(y, row) fills row (width counts) and returns how many of its
// points went to the exact path, then write(y, row). Returns the exact path's points of all rows.
// The first exception a write throws stops the handing out of rows and is rethrown once the rows
// in progress are done.
template <typename Count, typename RowCounts, typename RowWrite>
std::size_t ShareRows(int top, int bottom, std::size_t width, parallel::Pool& pool,
                      const RowCounts& counts, const RowWrite& write)
{
    if (bottom <= top) {
        return 0;
    }
    const std::int64_t rows = std::int64_t{bottom} - top;
    const int threads = static_cast<int>(std::min<std::int64_t>(rows, pool.Threads()));
    const std::int64_t columns = std::max<std::int64_t>(1, static_cast<std::int64_t>(width));
    // At least four takes per thread, so that a slow band of rows is shared too.
    const std::int64_t take = std::clamp<std::int64_t>(
        kPointsPerTake / columns, 1, std::max<std::int64_t>(1, rows / (4 * std::int64_t{threads})));

    std::atomic<std::int64_t> next{top};
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> exactPathPoints{0};
    pool.Run(threads, [&](int /*worker*/) {
        // The x87 control word belongs to the thread: each one sets the precision itself.
        const ExtendedPrecision precision;
        std::vector<Count> row(width);
        std::size_t exact = 0;
        try {
            while (!failed.load(std::memory_order_relaxed)) {
                const std::int64_t first = next.fetch_add(take, std::memory_order_relaxed);
                if (first >= bottom) {
                    break;
                }
                const std::int64_t end = std::min<std::int64_t>(first + take, bottom);
                for (auto y = static_cast<int>(first); y < end; ++y) {
                    exact += counts(y, std::span<Count>(row));
                    write(y, std::span<const Count>(row));
                }
            }
        } catch (...) {
            failed.store(true, std::memory_order_relaxed);
            exactPathPoints.fetch_add(exact, std::memory_order_relaxed);
            throw;
        }
        exactPathPoints.fetch_add(exact, std::memory_order_relaxed);
    });
    return exactPathPoints.load(std::memory_order_relaxed);
}

} // namespace fractal::rows
