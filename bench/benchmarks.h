// SPDX-License-Identifier: MIT
// The benchmarks of each file, registered at the layout of the main window as loaded from its
// description, so that they time the sizes the program shows; their names carry those sizes.
#pragma once

#include "Unit1.h"

#include <string>
#include <vector>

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
