// SPDX-License-Identifier: MIT
// The escape counts of the stored window's grid (865 x 687 points for its 864 x 687 client area):
// the straightforward loop (the reference) and each way in, one at a time.
#include "benchmarks.h"
#include "fractal/avx2_kernel.h"
#include "fractal/burning_ship.h"
#include "fractal/escape_rows.h"
#include "fractal/exact_kernel.h"
#include "fractal/extended_precision.h"
#include "fractal/fast_path.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using Counts = std::vector<std::uint8_t>;

// The grid of a client size: offsets -halfWidth .. halfWidth and -halfHeight .. halfHeight.
struct Grid {
    int halfWidth = 0;
    int halfHeight = 0;

    [[nodiscard]] int Width() const { return 2 * halfWidth + 1; }
    [[nodiscard]] int Height() const { return 2 * halfHeight + 1; }
    [[nodiscard]] std::size_t Points() const
    {
        return static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height());
    }
};

#if BURNING_SHIP_HARDWARE_EXTENDED
// The picture's definition as it reads: one point after another, every operation in 80-bit x87.
void StraightforwardGrid(const Grid& grid, Counts& counts)
{
    const fractal::ExtendedPrecision precision;
    std::size_t i = 0;
    for (int y = -grid.halfHeight; y <= grid.halfHeight; ++y) {
        for (int x = -grid.halfWidth; x <= grid.halfWidth; ++x) {
            const double cx = static_cast<double>(x * 0.005L - 0.2L);
            const double cy = static_cast<double>(y * 0.005L - 0.3L);
            counts[i++] = static_cast<std::uint8_t>(StraightforwardCount(cx, cy, 30));
        }
    }
}
#endif

void Straightforward(benchmark::State& state, const Grid& grid)
{
#if BURNING_SHIP_HARDWARE_EXTENDED
    Counts counts(grid.Points());
    for (auto _ : state) {
        StraightforwardGrid(grid, counts);
        benchmark::DoNotOptimize(counts.data());
    }
#else
    static_cast<void>(grid);
    state.SkipWithError("no 80-bit long double");
#endif
}

// The project's kernel as the click uses it: EscapeRows over a rectangle of grid offsets.
void RowsOver(benchmark::State& state, const Grid& grid, int xLast, int yLast)
{
    std::size_t exactPath = 0;
    for (auto _ : state) {
        fractal::EscapeRows rows(-grid.halfWidth, xLast);
        for (int y = -grid.halfHeight; y <= yLast; ++y) {
            benchmark::DoNotOptimize(rows.Row(y).data());
        }
        exactPath = rows.ExactPathPoints();
    }
    state.counters["exact_path_points"] = static_cast<double>(exactPath);
}

using RowKernel = std::function<void(std::span<const double>, double, std::span<std::uint8_t>)>;

// A kernel row by row over the full grid, the plane coordinates computed beforehand.
void EachRow(benchmark::State& state, const Grid& grid, const RowKernel& kernel)
{
    std::vector<double> planeX;
    std::vector<double> planeY;
    {
        const fractal::ExtendedPrecision precision;
        for (int x = -grid.halfWidth; x <= grid.halfWidth; ++x) {
            planeX.push_back(fractal::PlaneX(x));
        }
        for (int y = -grid.halfHeight; y <= grid.halfHeight; ++y) {
            planeY.push_back(fractal::PlaneY(y));
        }
    }
    Counts counts(grid.Points());
    for (auto _ : state) {
        std::span<std::uint8_t> rest(counts);
        for (const double cy : planeY) {
            kernel(planeX, cy, rest.first(planeX.size()));
            rest = rest.subspan(planeX.size());
        }
        benchmark::DoNotOptimize(counts.data());
    }
}

void X87FourInFlight(benchmark::State& state, const Grid& grid)
{
#if BURNING_SHIP_HARDWARE_EXTENDED
    EachRow(state, grid, fractal::X87EscapeCounts);
#else
    static_cast<void>(grid);
    state.SkipWithError("no 80-bit long double");
#endif
}

// The AVX2 fast path alone, its handed-over points left undone.
void FastPathOnly(benchmark::State& state, const Grid& grid)
{
#if BURNING_SHIP_AVX2_KERNEL
    if (!fractal::CpuHasAvx2Fma()) {
        state.SkipWithError("no AVX2 and FMA");
        return;
    }
    EachRow(state, grid, [](std::span<const double> cx, double cy, std::span<std::uint8_t> counts) {
        static_cast<void>(fractal::Avx2EscapeCounts(cx.data(), cx.size(), cy, counts.data()));
    });
#else
    static_cast<void>(grid);
    state.SkipWithError("no AVX2 kernel in this build");
#endif
}

// The portable fast path alone, its handed-over points left undone.
void PortableOnly(benchmark::State& state, const Grid& grid)
{
    if (!fractal::kPortableFastPath) {
        state.SkipWithError("no portable fast path in this build");
        return;
    }
    EachRow(state, grid, [](std::span<const double> cx, double cy, std::span<std::uint8_t> counts) {
        static_cast<void>(fractal::PortableEscapeCounts(cx.data(), cx.size(), cy, counts.data()));
    });
}

void SoftExtendedEverywhere(benchmark::State& state, const Grid& grid)
{
    EachRow(state, grid, fractal::SoftEscapeCounts);
}

} // namespace

std::string RegisterKernelBenchmarks(const TForm1& window)
{
    const Grid grid{window.ClientWidth() / 2, window.ClientHeight() / 2};
    const std::string points = SizeName(grid.Width(), grid.Height());
    // The paint area shows the grid's points from its top left corner on.
    const toolkit::Rect shown = window.PaintBox1->BoundsRect();
    const int shownRight = shown.Width() - 1 - grid.halfWidth;
    const int shownBottom = shown.Height() - 1 - grid.halfHeight;

    std::string reference = "reference/straightforward_x87_" + points;
    const auto add = [](const std::string& name, auto run, auto... args) {
        benchmark::RegisterBenchmark(name.c_str(), run, args...)->Unit(benchmark::kMillisecond);
    };
    add(reference, Straightforward, grid);
    add("exact_x87_4_in_flight/" + points, X87FourInFlight, grid);
    add("avx2_fast_path_only/" + points, FastPathOnly, grid);
    add("portable_fast_path_only/" + points, PortableOnly, grid);
    add("kernel/" + points, RowsOver, grid, grid.halfWidth, grid.halfHeight);
    add("kernel_shown_points_only/" + SizeName(shown.Width(), shown.Height()), RowsOver, grid,
        shownRight, shownBottom);
    add("soft_extended_every_point/" + points, SoftExtendedEverywhere, grid);
    return reference;
}
