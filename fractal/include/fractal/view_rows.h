// SPDX-License-Identifier: MIT
// The escape counts of a view's grid points over a fixed run of columns, a row at a time, or many
// rows at once on the process's threads: EscapeRows for any view and any step cap.
#pragma once

#include "fractal/step_cap.h"
#include "fractal/view.h"
#include "parallel/pool.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fractal {

// Which squares of cells (view_rows.cpp says how large) of a run of a view's rows were proved to
// stay inside.
struct InteriorCover {
    int top = 0;
    std::vector<double> planeY; // of each row from top
    std::size_t cellColumns = 0;
    std::vector<std::uint8_t> cells; // 1 for a proved cell, row after row of cells
};

class ViewRows {
public:
    // What ForEachRow calls with each row: its y and its counts, valid during the call.
    using RowWrite = parallel::FunctionRef<void(int, std::span<const StepCount>)>;

    // Grid offsets xFirst .. xLast of the view (none when xLast < xFirst); their plane x is
    // computed here, once.
    ViewRows(const View& view, int xFirst, int xLast);

    // EscapeCountAt(PlaneX(view, x), PlaneY(view, y), view's step cap) for each column x from
    // xFirst, valid until the next call.
    [[nodiscard]] std::span<const StepCount> Row(int y);

    // write(y, Row(y)'s counts) for every y from top to bottom - 1, shared out between the pool's
    // threads as EscapeRows::ForEachRow does, with the same rules for write and its exceptions.
    void ForEachRow(int top, int bottom, RowWrite write,
                    parallel::Pool& pool = parallel::Pool::Process());

    // How many points so far went to the exact path.
    [[nodiscard]] std::size_t ExactPathPoints() const { return exactPathPoints_; }
    // How many points so far took the cap as points of a rectangle proved to stay inside
    // (interior.h), without an orbit of their own.
    [[nodiscard]] std::size_t FilledPoints() const { return filledPoints_; }

private:
    View view_;
    std::vector<double> planeX_;
    std::vector<StepCount> counts_;
    InteriorCover rowCover_; // the run of rows around Row's last y
    std::size_t exactPathPoints_ = 0;
    std::size_t filledPoints_ = 0;
};

} // namespace fractal
