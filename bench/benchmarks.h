// SPDX-License-Identifier: MIT
// The benchmarks of each file, registered at the layout of the main window as loaded from its
// description, so that they time the sizes the program shows; their names carry those sizes.
#pragma once

#include "Unit1.h"

#include <cmath>
#include <string>
#include <vector>

// The reference every other row is measured against: the definition as it reads, one point's
// orbit at a time, every operation in 80-bit x87 (under ExtendedPrecision, which the caller sets).
inline int StraightforwardCount(double cx, double cy, int steps)
{
    double zx = 0.0;
    double zy = 0.0;
    int k = 0;
    while (static_cast<long double>(zx) * zx + static_cast<long double>(zy) * zy < 16.0L &&
           k < steps) {
        const long double nextX =
            static_cast<long double>(zx) * zx - static_cast<long double>(zy) * zy + cx;
        const long double nextY = 2.0L * std::fabs(static_cast<long double>(zy) * zx) + cy;
        zx = static_cast<double>(nextX);
        zy = static_cast<double>(nextY);
        ++k;
    }
    return k;
}

// "864x687": how a benchmark's name gives its size.
inline std::string SizeName(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// The whole click on the in-memory back end at the stored client size (and at 1920 x 1080).
void RegisterClickBenchmarks(const TForm1& window);

// The escape counts of the stored client size's grid; returns the name of the reference, the
// straightforward loop.
std::string RegisterKernelBenchmarks(const TForm1& window);

// The rows whose names begin with prefix divide the median of reference, not the main one.
struct RowReference {
    std::string prefix;
    std::string reference;
};

// The explorer's views at 1920 x 1080, each with its own reference: the straightforward loop over
// the same view.
std::vector<RowReference> RegisterViewBenchmarks();
