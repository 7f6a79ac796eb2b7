// SPDX-License-Identifier: MIT
// The escape counts of one row segment of grid points, by the fastest path this CPU has, or by a
// path that a test or the benchmark names.
#pragma once

#include "fractal/step_cap.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace fractal {

enum class RowPath : std::uint8_t {
    Fastest,      // the AVX2 fast path where the CPU has it, the portable one elsewhere
    Avx2,         // AVX2 and FMA doubles, the points it cannot prove to the exact path
    Portable,     // vector doubles on any CPU, the points it cannot prove to the exact path
    X87,          // every point on the x87 unit
    SoftExtended, // every point in software extended arithmetic
};

// Whether this build and this CPU run the path.
[[nodiscard]] bool PathRuns(RowPath path);

// Every later RowEscapeCounts in the process takes this path (Fastest again gives the choice
// back); for tests and the benchmark. False, and nothing changed, where the path does not run.
bool ForceRowPath(RowPath path);
[[nodiscard]] RowPath ForcedRowPath();

// counts[i] = EscapeCountAt(cx[i], cy) for every i, bit for bit, by the forced path. Returns how
// many of the points went to the exact path. Sets the precision it needs.
std::size_t RowEscapeCounts(std::span<const double> cx, double cy, std::span<std::uint8_t> counts);

// The same by the path named; the fastest where that one does not run.
std::size_t RowEscapeCountsBy(RowPath path, std::span<const double> cx, double cy,
                              std::span<std::uint8_t> counts);

// The same two under any step cap: counts[i] = EscapeCountAt(cx[i], cy, stepCap), stepCap taken
// into kMinStepCap .. kMaxStepCap.
std::size_t RowStepCounts(std::span<const double> cx, double cy, int stepCap,
                          std::span<StepCount> counts);
std::size_t RowStepCountsBy(RowPath path, std::span<const double> cx, double cy, int stepCap,
                            std::span<StepCount> counts);

} // namespace fractal
