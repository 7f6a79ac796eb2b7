// SPDX-License-Identifier: MIT
// A view's rows: squares of the grid first, each filled with the cap where interval arithmetic
// proves that every point of it stays inside (interior.h), then every other point by the row
// kernel.
#include "fractal/view_rows.h"

#include "fractal/extended_precision.h"
#include "fractal/interior.h"
#include "fractal/row_kernel.h"
#include "row_sharing.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace fractal {

namespace {

// A tile of kTile x kTile grid points is tried whole; one not proved is split into four and each
// tried again, down to cells of kCell x kCell. Each square tried costs at most twice the cap in
// steps of its sets, far less than its points' orbits where they stay inside; smaller squares
// cost more to try than they save (measured over the explorer's views).
constexpr int kTile = 32;
constexpr int kCell = 8;
constexpr std::size_t kCellsPerTile = kTile / kCell;

std::size_t CellsOf(std::size_t extent)
{
    return (extent + kCell - 1) / kCell;
}

// The cover of rows top .. bottom - 1, nothing proved yet. Under ExtendedPrecision.
InteriorCover CoverOf(const View& view, int top, int bottom, std::size_t columns)
{
    InteriorCover cover;
    cover.top = top;
    for (int y = top; y < bottom; ++y) {
        cover.planeY.push_back(PlaneY(view, y));
    }
    cover.cellColumns = CellsOf(columns);
    cover.cells.assign(CellsOf(cover.planeY.size()) * cover.cellColumns, 0);
    return cover;
}

std::size_t TilesOf(const InteriorCover& cover)
{
    return ((CellsOf(cover.planeY.size()) + kCellsPerTile - 1) / kCellsPerTile) *
           ((cover.cellColumns + kCellsPerTile - 1) / kCellsPerTile);
}

Interval Span(std::span<const double> values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {*low, *high};
}

// Tries the square of span x span cells from (cellRow, cellColumn), clipped to the grid, then its
// quarters; marks what it proves and returns how many grid points that covers.
std::size_t ProveSquare(InteriorCover& cover, std::span<const double> planeX, std::size_t cellRow,
                        std::size_t cellColumn, std::size_t span, int stepCap)
{
    const std::size_t rows = cover.planeY.size();
    const std::size_t top = cellRow * kCell;
    const std::size_t left = cellColumn * kCell;
    if (top >= rows || left >= planeX.size()) {
        return 0;
    }
    const std::size_t height = std::min(span * kCell, rows - top);
    const std::size_t width = std::min(span * kCell, planeX.size() - left);
    const PlaneBox box{Span(planeX.subspan(left, width)),
                       Span(std::span<const double>(cover.planeY).subspan(top, height))};
    if (StaysInside(box, stepCap)) {
        const std::size_t cellRows = CellsOf(height);
        const std::size_t cellColumns = CellsOf(width);
        for (std::size_t r = 0; r < cellRows; ++r) {
            const auto first =
                static_cast<std::ptrdiff_t>(((cellRow + r) * cover.cellColumns) + cellColumn);
            std::fill_n(cover.cells.begin() + first, cellColumns, std::uint8_t{1});
        }
        return height * width;
    }
    if (span == 1) {
        return 0;
    }
    const std::size_t half = span / 2;
    return ProveSquare(cover, planeX, cellRow, cellColumn, half, stepCap) +
           ProveSquare(cover, planeX, cellRow, cellColumn + half, half, stepCap) +
           ProveSquare(cover, planeX, cellRow + half, cellColumn, half, stepCap) +
           ProveSquare(cover, planeX, cellRow + half, cellColumn + half, half, stepCap);
}

std::size_t ProveTile(InteriorCover& cover, std::span<const double> planeX, std::size_t tile,
                      int stepCap)
{
    const std::size_t tileColumns = (cover.cellColumns + kCellsPerTile - 1) / kCellsPerTile;
    return ProveSquare(cover, planeX, (tile / tileColumns) * kCellsPerTile,
                       (tile % tileColumns) * kCellsPerTile, kCellsPerTile, stepCap);
}

// Row y of the cover's rows: the cap at its proved cells, the row kernel's counts for the others,
// gathered into one run so that the kernel's lanes stay full. Returns how many points went to the
// exact path.
std::size_t CoveredRow(const InteriorCover& cover, std::span<const double> planeX, int y,
                       int stepCap, std::span<StepCount> counts)
{
    const auto row = static_cast<std::size_t>(y - cover.top);
    const double cy = cover.planeY[row];
    const std::span<const std::uint8_t> cells(
        cover.cells.data() + ((row / kCell) * cover.cellColumns), cover.cellColumns);
    if (std::find(cells.begin(), cells.end(), std::uint8_t{1}) == cells.end()) {
        return RowStepCounts(planeX, cy, stepCap, counts);
    }
    // Buffers of the call's own: a thread_local one would have the C library register its
    // destructor on the thread's first use, and a failure to do that aborts the process.
    std::vector<double> open;
    open.reserve(planeX.size());
    for (std::size_t i = 0; i < planeX.size(); ++i) {
        if (cells[i / kCell] == 0) {
            open.push_back(planeX[i]);
        } else {
            counts[i] = static_cast<StepCount>(stepCap);
        }
    }
    std::vector<StepCount> openCounts(open.size());
    const std::size_t exact = RowStepCounts(open, cy, stepCap, openCounts);
    std::size_t next = 0;
    for (std::size_t i = 0; i < planeX.size(); ++i) {
        if (cells[i / kCell] == 0) {
            counts[i] = openCounts[next++];
        }
    }
    return exact;
}

} // namespace

ViewRows::ViewRows(const View& view, int xFirst, int xLast) : view_(view)
{
    const ExtendedPrecision precision;
    view_.stepCap = std::clamp(view.stepCap, kMinStepCap, kMaxStepCap);
    for (int x = xFirst; x <= xLast; ++x) {
        planeX_.push_back(PlaneX(view_, x));
    }
    counts_.resize(planeX_.size());
}

// The run of kTile rows holding y is proved once and kept for the rows after it.
std::span<const StepCount> ViewRows::Row(int y)
{
    const ExtendedPrecision precision;
    const int rows = static_cast<int>(rowCover_.planeY.size());
    if (rows == 0 || y < rowCover_.top || y >= rowCover_.top + rows) {
        const int top = FloorDivided(y, kTile) * kTile;
        rowCover_ = CoverOf(view_, top, top + kTile, planeX_.size());
        const std::size_t tiles = TilesOf(rowCover_);
        for (std::size_t tile = 0; tile < tiles; ++tile) {
            filledPoints_ += ProveTile(rowCover_, planeX_, tile, view_.stepCap);
        }
    }
    // The points of filled cells are counted once, when their run is proved.
    exactPathPoints_ += CoveredRow(rowCover_, planeX_, y, view_.stepCap, counts_);
    return counts_;
}

void ViewRows::ForEachRow(int top, int bottom, RowWrite write, parallel::Pool& pool)
{
    if (bottom <= top) {
        return;
    }
    const InteriorCover cover = [&] {
        const ExtendedPrecision precision;
        InteriorCover proved = CoverOf(view_, top, bottom, planeX_.size());
        const std::size_t tiles = TilesOf(proved);
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> filled{0};
        const auto threads = static_cast<int>(
            std::min(tiles, static_cast<std::size_t>(std::max(1, pool.Threads()))));
        pool.Run(threads, [&](int /*worker*/) {
            std::size_t mine = 0;
            for (std::size_t tile = next.fetch_add(1, std::memory_order_relaxed); tile < tiles;
                 tile = next.fetch_add(1, std::memory_order_relaxed)) {
                mine += ProveTile(proved, planeX_, tile, view_.stepCap);
            }
            filled.fetch_add(mine, std::memory_order_relaxed);
        });
        filledPoints_ += filled.load(std::memory_order_relaxed);
        return proved;
    }();
    exactPathPoints_ += rows::ShareRows<StepCount>(
        top, bottom, planeX_.size(), pool,
        [this, &cover](int y, std::span<StepCount> counts) {
            return CoveredRow(cover, planeX_, y, view_.stepCap, counts);
        },
        write);
}

} // namespace fractal
