// The escape counts of the picture's grid, a row at a time over a fixed run of columns, from the
// same kernel that the window's click uses.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

class GridRows {
public:
    // Grid offsets xFirst .. xLast from the picture's centre; xFirst <= xLast.
    GridRows(int xFirst, int xLast);
    ~GridRows();
    GridRows(const GridRows&) = delete;
    GridRows& operator=(const GridRows&) = delete;
    GridRows(GridRows&&) = delete;
    GridRows& operator=(GridRows&&) = delete;

    // EscapeCount(x, y) for each column x from xFirst, valid until the next call.
    [[nodiscard]] std::span<const std::uint8_t> Row(int y);

private:
    class Kernel;
    std::unique_ptr<Kernel> kernel_;
};
