// SPDX-License-Identifier: MIT
// The escape counts of one row segment of grid points, by the fastest path this CPU has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fractal {

// counts[i] = EscapeCountAt(cx[i], cy) for every i, bit for bit. Returns how many of the points
// went to the exact path. Sets the precision it needs.
std::size_t RowEscapeCounts(std::span<const double> cx, double cy, std::span<std::uint8_t> counts);

} // namespace fractal
