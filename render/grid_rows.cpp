// Prefers the kernel's row interface where the fractal library has one; otherwise asks point by
// point, under the precision that the arithmetic needs.
#include "render/grid_rows.h"

#include "src/fractal/burning_ship.h"

#if __has_include("src/fractal/escape_rows.h")
#include "src/fractal/escape_rows.h"

// Hands out a row of escape counts from one of two Kernel classes, picked when the program is
// compiled. GridRows makes its kernel for a run of columns and forwards each Row call to it; this
// one leaves the work to EscapeRows.
class GridRows::Kernel {
public:
    Kernel(int xFirst, int xLast) : rows_(xFirst, xLast) {}
    std::span<const std::uint8_t> Row(int y) { return rows_.Row(y); }

private:
    EscapeRows rows_;
};
#else
#include "src/fractal/extended_precision.h"

#include <vector>

class GridRows::Kernel {
public:
    // Both ends count: -2 .. 2 makes 5 columns.
    Kernel(int xFirst, int xLast)
        : xFirst_(xFirst), counts_(static_cast<std::size_t>(xLast - xFirst + 1))
    {}

    std::span<const std::uint8_t> Row(int y)
    {
        // Declared ahead of the coordinates, so that PlaneY, PlaneX and EscapeCountAt run while it
        // lives.
        const ExtendedPrecision precision;
        const double cy = PlaneY(y);
        for (std::size_t i = 0; i < counts_.size(); ++i) {
            const double cx = PlaneX(xFirst_ + static_cast<int>(i));
            counts_[i] = static_cast<std::uint8_t>(EscapeCountAt(cx, cy));
        }
        return counts_;
    }

private:
    int xFirst_;
    std::vector<std::uint8_t> counts_;
};
#endif

GridRows::GridRows(int xFirst, int xLast) : kernel_(std::make_unique<Kernel>(xFirst, xLast)) {}

// Defined here because unique_ptr can delete a Kernel just where that class is complete.
GridRows::~GridRows() = default;

std::span<const std::uint8_t> GridRows::Row(int y)
{
    return kernel_->Row(y);
}
