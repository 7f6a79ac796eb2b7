// SPDX-License-Identifier: MIT
// The escape counts of the picture's grid points over a fixed run of columns, a row at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fractal {

class EscapeRows {
public:
    // Grid offsets xFirst .. xLast (none when xLast < xFirst); their plane x is computed here,
    // once.
    EscapeRows(int xFirst, int xLast);

    // EscapeCount(x, y) for each column x from xFirst, valid until the next call.
    [[nodiscard]] std::span<const std::uint8_t> Row(int y);

    // How many points so far went to the exact path.
    [[nodiscard]] std::size_t ExactPathPoints() const { return exactPathPoints_; }

private:
    std::vector<double> planeX_;
    std::vector<std::uint8_t> counts_;
    std::size_t exactPathPoints_ = 0;
};

} // namespace fractal
