// SPDX-License-Identifier: MIT
// What the kernels must match: EscapeCountAt point by point, and the grid's plane coordinates.
#pragma once

#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

using Counts = std::vector<std::uint8_t>;
// A way of computing the counts of the points (cx[i], cy).
using RowCounts = std::function<void(std::span<const double>, double, std::span<std::uint8_t>)>;

inline Counts ReferenceCounts(std::span<const double> cx, double cy)
{
    const fractal::ExtendedPrecision precision;
    Counts counts;
    for (const double x : cx) {
        counts.push_back(static_cast<std::uint8_t>(fractal::EscapeCountAt(x, cy)));
    }
    return counts;
}

inline Counts CountsBy(const RowCounts& path, std::span<const double> cx, double cy)
{
    Counts counts(cx.size());
    path(cx, cy, counts);
    return counts;
}

// PlaneX of the grid offsets first .. last.
inline std::vector<double> PlaneXs(int first, int last)
{
    const fractal::ExtendedPrecision precision;
    std::vector<double> plane;
    for (int x = first; x <= last; ++x) {
        plane.push_back(fractal::PlaneX(x));
    }
    return plane;
}

inline double GuardedPlaneY(int y)
{
    const fractal::ExtendedPrecision precision;
    return fractal::PlaneY(y);
}

// The first point whose count differs from the definition's, if any.
inline ::testing::AssertionResult MatchesDefinition(const RowCounts& path,
                                                    std::span<const double> cx, double cy)
{
    const Counts expected = ReferenceCounts(cx, cy);
    const Counts actual = CountsBy(path, cx, cy);
    for (std::size_t i = 0; i < cx.size(); ++i) {
        if (actual[i] != expected[i]) {
            return ::testing::AssertionFailure()
                   << "c = (" << cx[i] << ", " << cy << ") [" << std::hexfloat << cx[i] << ", "
                   << cy << std::defaultfloat << "]: " << int{actual[i]}
                   << " steps, the definition " << int{expected[i]};
        }
    }
    return ::testing::AssertionSuccess();
}
