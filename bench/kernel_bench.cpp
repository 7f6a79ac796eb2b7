// The escape counts of the stored window's grid, 865 x 687 points: the straightforward loop (the
// reference) and each way in, one at a time.
#include "fractal/avx2_kernel.h"
#include "fractal/burning_ship.h"
#include "fractal/escape_rows.h"
#include "fractal/exact_kernel.h"
#include "fractal/extended_precision.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace {

using Counts = std::vector<std::uint8_t>;

// The client size 864 x 687 gives the grid offsets -432 .. 432 and -343 .. 343.
constexpr int kHalfWidth = 432;
constexpr int kHalfHeight = 343;
constexpr std::size_t kGridPoints = (2 * kHalfWidth + 1) * (2 * kHalfHeight + 1);
// The paint area's 816 x 632 pixels show the offsets -432 .. 383 and -343 .. 288.
constexpr int kShownRight = 383;
constexpr int kShownBottom = 288;

#if BURNING_SHIP_HARDWARE_EXTENDED
// The picture's definition as it reads: one point after another, every operation in 80-bit x87.
void StraightforwardGrid(Counts& counts)
{
    const fractal::ExtendedPrecision precision;
    std::size_t i = 0;
    for (int y = -kHalfHeight; y <= kHalfHeight; ++y) {
        for (int x = -kHalfWidth; x <= kHalfWidth; ++x) {
            const double cx = static_cast<double>(x * 0.005L - 0.2L);
            const double cy = static_cast<double>(y * 0.005L - 0.3L);
            double zx = 0.0;
            double zy = 0.0;
            int k = 0;
            while (static_cast<long double>(zx) * zx + static_cast<long double>(zy) * zy < 16.0L &&
                   k < 30) {
                const long double nextX =
                    static_cast<long double>(zx) * zx - static_cast<long double>(zy) * zy + cx;
                const long double nextY = 2.0L * std::fabs(static_cast<long double>(zy) * zx) + cy;
                zx = static_cast<double>(nextX);
                zy = static_cast<double>(nextY);
                ++k;
            }
            counts[i++] = static_cast<std::uint8_t>(k);
        }
    }
}
#endif

void Straightforward(benchmark::State& state)
{
#if BURNING_SHIP_HARDWARE_EXTENDED
    Counts counts(kGridPoints);
    for (auto _ : state) {
        StraightforwardGrid(counts);
        benchmark::DoNotOptimize(counts.data());
    }
#else
    state.SkipWithError("no 80-bit long double");
#endif
}

// The project's kernel as the click uses it: EscapeRows over a rectangle of grid offsets.
void RowsOver(benchmark::State& state, int xLast, int yLast)
{
    std::size_t exactPath = 0;
    for (auto _ : state) {
        fractal::EscapeRows rows(-kHalfWidth, xLast);
        for (int y = -kHalfHeight; y <= yLast; ++y) {
            benchmark::DoNotOptimize(rows.Row(y).data());
        }
        exactPath = rows.ExactPathPoints();
    }
    state.counters["exact_path_points"] = static_cast<double>(exactPath);
}

using RowKernel = std::function<void(std::span<const double>, double, std::span<std::uint8_t>)>;

// A kernel row by row over the full grid, the plane coordinates computed beforehand.
void EachRow(benchmark::State& state, const RowKernel& kernel)
{
    std::vector<double> planeX;
    std::vector<double> planeY;
    {
        const fractal::ExtendedPrecision precision;
        for (int x = -kHalfWidth; x <= kHalfWidth; ++x) {
            planeX.push_back(fractal::PlaneX(x));
        }
        for (int y = -kHalfHeight; y <= kHalfHeight; ++y) {
            planeY.push_back(fractal::PlaneY(y));
        }
    }
    Counts counts(kGridPoints);
    for (auto _ : state) {
        std::span<std::uint8_t> rest(counts);
        for (const double cy : planeY) {
            kernel(planeX, cy, rest.first(planeX.size()));
            rest = rest.subspan(planeX.size());
        }
        benchmark::DoNotOptimize(counts.data());
    }
}

void X87FourInFlight(benchmark::State& state)
{
#if BURNING_SHIP_HARDWARE_EXTENDED
    EachRow(state, fractal::X87EscapeCounts);
#else
    state.SkipWithError("no 80-bit long double");
#endif
}

// The AVX2 fast path alone, its handed-over points left undone.
void FastPathOnly(benchmark::State& state)
{
#if BURNING_SHIP_AVX2_KERNEL
    if (!fractal::CpuHasAvx2Fma()) {
        state.SkipWithError("no AVX2 and FMA");
        return;
    }
    EachRow(state, [](std::span<const double> cx, double cy, std::span<std::uint8_t> counts) {
        static_cast<void>(fractal::Avx2EscapeCounts(cx.data(), cx.size(), cy, counts.data()));
    });
#else
    state.SkipWithError("no AVX2 kernel in this build");
#endif
}

void SoftExtendedEverywhere(benchmark::State& state)
{
    EachRow(state, fractal::SoftEscapeCounts);
}

} // namespace

BENCHMARK(Straightforward)
    ->Name("reference/straightforward_x87_865x687")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(X87FourInFlight)->Name("exact_x87_4_in_flight/865x687")->Unit(benchmark::kMillisecond);
BENCHMARK(FastPathOnly)->Name("avx2_fast_path_only/865x687")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RowsOver, full_grid, kHalfWidth, kHalfHeight)
    ->Name("kernel/865x687")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RowsOver, shown_grid, kShownRight, kShownBottom)
    ->Name("kernel_shown_points_only/816x632")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SoftExtendedEverywhere)
    ->Name("soft_extended_every_point/865x687")
    ->Unit(benchmark::kMillisecond);
