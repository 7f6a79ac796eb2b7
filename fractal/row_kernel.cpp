// SPDX-License-Identifier: MIT
#include "fractal/row_kernel.h"

#include "fractal/avx2_kernel.h"
#include "fractal/avx512_kernel.h"
#include "fractal/exact_kernel.h"
#include "fractal/fast_path.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace fractal {

#if BURNING_SHIP_AVX2_KERNEL
// Computes one row of escape counts or step counts, for points that share cy, on a path picked at
// run time. Resolved turns the requested or forced path into one that can run. A fast path fills
// counts and leaves a marker at each point it could not prove, and CompleteHandedOver then
// recomputes just the marked points. The result is the number of points the exact path computed;
// the branches without a fast path report the whole row. The forced path is the one piece of
// mutable state that calls share.
bool CpuHasAvx2Fma()
{
    // The initialiser runs once even when several threads arrive together; later calls read the
    // stored answer.
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

bool CpuHasAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}
#endif

namespace {

// PathRuns has accepted every value stored here. Relaxed order is enough, since no other data is
// published through it.
std::atomic<RowPath> forced{RowPath::Fastest};

// A path that cannot run is replaced, not reported: Avx2 asked for on a CPU without it gives
// Portable, or Fastest where the build has no portable path. Fastest as the result therefore means
// that no fast path exists, and callers fall through to the exact one.
RowPath Resolved(RowPath path)
{
    if (path != RowPath::Fastest && PathRuns(path)) {
        return path;
    }
    if (PathRuns(RowPath::Avx2)) {
        return RowPath::Avx2;
    }
    return kPortableFastPath ? RowPath::Portable : RowPath::Fastest;
}

// The points a fast path could not prove go to the exact path; exact(cx, cy, counts) computes
// them.
template <typename Count, typename Exact>
std::size_t CompleteHandedOver(std::span<const double> cx, double cy, std::span<Count> counts,
                               Count handedOver, Exact exactCounts)
{
    // Marked points are packed into one dense run, and indices[j] remembers where handed[j] came
    // from. With marks at 2 and 5, handed holds cx[2] and cx[5], and exact[1] goes back to
    // counts[5].
    std::vector<std::size_t> indices;
    std::vector<double> handed;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == handedOver) {
            indices.push_back(i);
            handed.push_back(cx[i]);
        }
    }
    if (indices.empty()) {
        return 0;
    }
    std::vector<Count> exact(handed.size());
    exactCounts(std::span<const double>(handed), cy, std::span<Count>(exact));
    for (std::size_t j = 0; j < indices.size(); ++j) {
        counts[indices[j]] = exact[j];
    }
    return indices.size();
}

std::size_t CompleteHandedOver(std::span<const double> cx, double cy,
                               std::span<std::uint8_t> counts)
{
    return CompleteHandedOver(
        cx, cy, counts, kHandedOver,
        [](std::span<const double> points, double y, std::span<std::uint8_t> out) {
            ExactEscapeCounts(points, y, out);
        });
}

std::size_t CompleteHandedOver(std::span<const double> cx, double cy, int stepCap,
                               std::span<StepCount> counts)
{
    return CompleteHandedOver(
        cx, cy, counts, kHandedOverCount,
        [stepCap](std::span<const double> points, double y, std::span<StepCount> out) {
            ExactStepCounts(points, y, stepCap, out);
        });
}

} // namespace

bool PathRuns(RowPath path)
{
    switch (path) {
    case RowPath::Fastest:
        return true;
    case RowPath::Avx2:
#if BURNING_SHIP_AVX2_KERNEL
        return CpuHasAvx2Fma();
#else
        return false;
#endif
    case RowPath::Portable:
        return kPortableFastPath;
    case RowPath::X87:
        return BURNING_SHIP_HARDWARE_EXTENDED != 0;
    case RowPath::SoftExtended:
        return true;
    }
    return false;
}

// A refused path leaves the earlier choice in force; passing Fastest always succeeds and lifts a
// forced path.
bool ForceRowPath(RowPath path)
{
    if (!PathRuns(path)) {
        return false;
    }
    forced.store(path, std::memory_order_relaxed);
    return true;
}

RowPath ForcedRowPath()
{
    return forced.load(std::memory_order_relaxed);
}

std::size_t RowEscapeCounts(std::span<const double> cx, double cy, std::span<std::uint8_t> counts)
{
    return RowEscapeCountsBy(ForcedRowPath(), cx, cy, counts);
}

// counts must hold at least cx.size() elements, because the fast paths get bare pointers and that
// one length.
std::size_t RowEscapeCountsBy(RowPath path, std::span<const double> cx, double cy,
                              std::span<std::uint8_t> counts)
{
    const RowPath chosen = Resolved(path);
#if BURNING_SHIP_AVX2_KERNEL
    if (chosen == RowPath::Avx2) {
        const std::size_t handed = Avx2EscapeCounts(cx.data(), cx.size(), cy, counts.data());
        // A zero here spares the row a second scan for markers.
        return handed == 0 ? 0 : CompleteHandedOver(cx, cy, counts);
    }
#endif
    if (chosen == RowPath::Portable) {
        const std::size_t handed = PortableEscapeCounts(cx.data(), cx.size(), cy, counts.data());
        return handed == 0 ? 0 : CompleteHandedOver(cx, cy, counts);
    }
#if BURNING_SHIP_HARDWARE_EXTENDED
    if (chosen == RowPath::X87) {
        X87EscapeCounts(cx, cy, counts);
        return cx.size();
    }
#endif
    if (chosen == RowPath::SoftExtended) {
        SoftEscapeCounts(cx, cy, counts);
    } else {
        ExactEscapeCounts(cx, cy, counts); // no fast path in this build
    }
    return cx.size();
}

} // namespace fractal

namespace fractal {

std::size_t RowStepCounts(std::span<const double> cx, double cy, int stepCap,
                          std::span<StepCount> counts)
{
    return RowStepCountsBy(ForcedRowPath(), cx, cy, stepCap, counts);
}

std::size_t RowStepCountsBy(RowPath path, std::span<const double> cx, double cy, int stepCap,
                            std::span<StepCount> counts)
{
    // Clamped before the branch, so that whichever path runs gets the same cap.
    stepCap = std::clamp(stepCap, kMinStepCap, kMaxStepCap);
    const RowPath chosen = Resolved(path);
#if BURNING_SHIP_AVX2_KERNEL
    if (chosen == RowPath::Avx2) {
        const std::size_t handed = Avx2StepCounts(cx.data(), cx.size(), cy, stepCap, counts.data());
        if (handed == 0) {
            return 0;
        }
        // The long orbits first to the path for them, what it cannot prove to the exact path.
        static_cast<void>(CompleteHandedOver(
            cx, cy, counts, kHandedOverCount,
            [stepCap](std::span<const double> points, double y, std::span<StepCount> out) {
                // Points this pass cannot prove keep the marker, which is copied back into counts
                // for the exact pass to find.
                static_cast<void>(
                    Avx2OrbitCounts(points.data(), points.size(), y, stepCap, out.data()));
            }));
        // Scans the row afresh, so the result leaves out points the orbit pass settled: with 10
        // handed over and 7 settled, it is 3.
        return CompleteHandedOver(cx, cy, stepCap, counts);
    }
#endif
    if (chosen == RowPath::Portable) {
        const std::size_t handed =
            PortableStepCounts(cx.data(), cx.size(), cy, stepCap, counts.data());
        return handed == 0 ? 0 : CompleteHandedOver(cx, cy, stepCap, counts);
    }
#if BURNING_SHIP_HARDWARE_EXTENDED
    if (chosen == RowPath::X87) {
        X87StepCounts(cx, cy, stepCap, counts);
        return cx.size();
    }
#endif
    if (chosen == RowPath::SoftExtended) {
        SoftStepCounts(cx, cy, stepCap, counts);
    } else {
        ExactStepCounts(cx, cy, stepCap, counts); // no fast path in this build
    }
    return cx.size();
}

} // namespace fractal
