// SPDX-License-Identifier: MIT
// Views of the explorer at the render's 1920 x 1080 picture, each beside the straightforward
// 80-bit loop over the same view: the antenna at 256 and 1024 steps, the button's view at 256
// steps and a deep view on the boundary at 4096 steps, on one thread and on all of them.
#include "benchmarks.h"
#include "fractal/extended_precision.h"
#include "fractal/step_cap.h"
#include "fractal/view.h"
#include "fractal/view_rows.h"
#include "parallel/pool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct ViewCase {
    const char* name;
    long double scale;
    long double originX;
    long double originY;
    int steps;
    // The straightforward loop's repetitions: the deep view's takes about a minute.
    int referenceRepetitions;
};

// The deep view lies on the boundary near the antenna, where orbits that escape after more than
// 27,000 steps lie beside points that never escape.
constexpr ViewCase kViews[] = {
    {"antenna_256", 0.00005L, -1.76L, -0.03L, 256, 3},
    {"antenna_1024", 0.00005L, -1.76L, -0.03L, 1024, 3},
    {"seed_256", 0.005L, -0.2L, -0.3L, 256, 3},
    {"deep_4096", 1e-12L, -1.74365L, -0.0252L, 4096, 1},
};

// The grid of the picture: offsets -width / 2 .. width - 1 - width / 2, and so for the rows.
constexpr int kLeft = -(kWidth / 2);
constexpr int kRight = kWidth - 1 - kWidth / 2;
constexpr int kTop = -(kHeight / 2);
constexpr int kBottom = kHeight - kHeight / 2; // one past the last row

#if BURNING_SHIP_HARDWARE_EXTENDED
// The picture's definition as it reads: one point after another, every operation in 80-bit x87,
// the plane's point rounded from the view's numbers.
std::uint64_t StraightforwardView(const ViewCase& view)
{
    const fractal::ExtendedPrecision precision;
    std::uint64_t steps = 0;
    for (int y = kTop; y < kBottom; ++y) {
        const auto cy = static_cast<double>(y * view.scale + view.originY);
        for (int x = kLeft; x <= kRight; ++x) {
            const auto cx = static_cast<double>(x * view.scale + view.originX);
            steps += static_cast<std::uint64_t>(StraightforwardCount(cx, cy, view.steps));
        }
    }
    return steps;
}
#endif

void Straightforward(benchmark::State& state, const ViewCase& view)
{
#if BURNING_SHIP_HARDWARE_EXTENDED
    std::uint64_t steps = 0;
    for (auto _ : state) {
        steps = StraightforwardView(view);
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = static_cast<double>(steps);
#else
    static_cast<void>(view);
    state.SkipWithError("no 80-bit long double");
#endif
}

fractal::View ViewOf(const ViewCase& view)
{
    const auto number = [](long double value) {
#if BURNING_SHIP_SOFT_VIEW
        int exponent = 0;
        const long double fraction = std::frexp(std::fabs(value), &exponent);
        const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
        return fractal::FromParts({std::signbit(value), exponent - 64, significand});
#else
        return value;
#endif
    };
    return {number(view.scale), number(view.originX), number(view.originY), view.steps};
}

// The view's rows by the program's kernel on this many of the process's threads (0: all).
void Rows(benchmark::State& state, const ViewCase& view, int threads)
{
    parallel::Pool& pool = parallel::Pool::Process();
    pool.SetLimit(threads);
    std::size_t exactPath = 0;
    std::size_t filled = 0;
    for (auto _ : state) {
        fractal::ViewRows rows(ViewOf(view), kLeft, kRight);
        rows.ForEachRow(
            kTop, kBottom,
            [](int /*y*/, std::span<const fractal::StepCount> counts) {
                benchmark::DoNotOptimize(counts.data());
            },
            pool);
        exactPath = rows.ExactPathPoints();
        filled = rows.FilledPoints();
    }
    state.counters["threads"] = pool.Threads();
    state.counters["exact_path_points"] = static_cast<double>(exactPath);
    state.counters["filled_points"] = static_cast<double>(filled);
    pool.SetLimit(0);
}

void OneThread(benchmark::State& state, const ViewCase& view)
{
    Rows(state, view, 1);
}

void AllCores(benchmark::State& state, const ViewCase& view)
{
    Rows(state, view, 0);
}

} // namespace

std::vector<RowReference> RegisterViewBenchmarks()
{
    std::vector<RowReference> references;
    for (const ViewCase& view : kViews) {
        const std::string name = std::string("view_") + view.name;
        const std::string reference = "reference/" + name;
        benchmark::RegisterBenchmark(reference.c_str(), Straightforward, view)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(view.referenceRepetitions);
        benchmark::RegisterBenchmark((name + "_one_thread").c_str(), OneThread, view)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(view.referenceRepetitions == 1 ? 3 : 10);
        benchmark::RegisterBenchmark((name + "_all_cores").c_str(), AllCores, view)
            ->Unit(benchmark::kMillisecond);
        references.push_back({name + "_", reference});
    }
    return references;
}
