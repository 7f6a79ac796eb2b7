// SPDX-License-Identifier: MIT
#include "fractal/row_kernel.h"

#include "fractal/avx2_kernel.h"
#include "fractal/exact_kernel.h"

#include <vector>

namespace fractal {

#if BURNING_SHIP_AVX2_KERNEL

bool CpuHasAvx2Fma()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

namespace {

// The points the fast path could not prove go to the exact path.
std::size_t CompleteHandedOver(std::span<const double> cx, double cy,
                               std::span<std::uint8_t> counts)
{
    std::vector<std::size_t> indices;
    std::vector<double> handed;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == kHandedOver) {
            indices.push_back(i);
            handed.push_back(cx[i]);
        }
    }
    if (indices.empty()) {
        return 0;
    }
    std::vector<std::uint8_t> exact(handed.size());
    ExactEscapeCounts(handed, cy, exact);
    for (std::size_t j = 0; j < indices.size(); ++j) {
        counts[indices[j]] = exact[j];
    }
    return indices.size();
}

} // namespace

#endif

std::size_t RowEscapeCounts(std::span<const double> cx, double cy, std::span<std::uint8_t> counts)
{
#if BURNING_SHIP_AVX2_KERNEL
    if (CpuHasAvx2Fma()) {
        if (Avx2EscapeCounts(cx.data(), cx.size(), cy, counts.data()) == 0) {
            return 0;
        }
        return CompleteHandedOver(cx, cy, counts);
    }
#endif
    ExactEscapeCounts(cx, cy, counts);
    return cx.size();
}

} // namespace fractal
