// SPDX-License-Identifier: MIT
// The escape counts of the picture's grid points over a fixed run of columns, a row at a time, or
// many rows at once on the process's threads.
#pragma once

#include "parallel/pool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fractal {

class EscapeRows {
public:
    // What ForEachRow calls with each row: its y and its counts, valid during the call.
    using RowWrite = parallel::FunctionRef<void(int, std::span<const std::uint8_t>)>;

    // Grid offsets xFirst .. xLast (none when xLast < xFirst); their plane x is computed here,
    // once.
    EscapeRows(int xFirst, int xLast);

    // EscapeCount(x, y) for each column x from xFirst, valid until the next call.
    [[nodiscard]] std::span<const std::uint8_t> Row(int y);

    // write(y, Row(y)'s counts) for every y from top to bottom - 1, the rows shared out between
    // the pool's threads (the caller's among them): write runs on several threads at once, each
    // row once, in no set order, so it must touch nothing but what belongs to its row. Returns
    // when every row is done. The first exception a write throws stops the handing out of rows
    // and is rethrown here once the rows in progress are done.
    void ForEachRow(int top, int bottom, RowWrite write,
                    parallel::Pool& pool = parallel::Pool::Process());

    // How many points so far went to the exact path.
    [[nodiscard]] std::size_t ExactPathPoints() const { return exactPathPoints_; }

private:
    std::vector<double> planeX_;
    std::vector<std::uint8_t> counts_;
    std::size_t exactPathPoints_ = 0;
};

} // namespace fractal
