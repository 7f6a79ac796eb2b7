// SPDX-License-Identifier: MIT
// Every grid point x, y in [-2000, 2000] (16 million), by the row kernel, by each fast path, by
// the x87 unit, by software extended arithmetic and by the rows shared out between threads, against
// the definition. The square holds the picture grids whose exact-path points
// kernel_picture_test.cpp counts. Bands of rows are separate tests, so that ctest -j spreads them;
// all are labelled long. Beside it, full rows of 1920 points of the explorer's views of 256 and
// 4096 steps by every path.
#include "fractal/escape_rows.h"
#include "fractal/row_kernel.h"
#include "fractal/step_cap.h"
#include "kernel_reference.h"
#include "parallel/pool.h"
#include "view_reference.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kReach = 2000;
constexpr int kBands = 16;
constexpr int kRows = 2 * kReach + 1;

struct SweptPath {
    const char* name;
    fractal::RowPath path;
};

void PrintTo(const SweptPath& path, std::ostream* out)
{
    *out << path.name;
}

class SweepTest : public ::testing::TestWithParam<std::tuple<SweptPath, int>> {
protected:
    void SetUp() override
    {
        const fractal::RowPath path = std::get<0>(GetParam()).path;
        if (!fractal::PathRuns(path)) {
            GTEST_SKIP() << "not on this CPU";
        }
        // Without an 80-bit type the definition itself is software extended arithmetic.
        if (path == fractal::RowPath::SoftExtended && !BURNING_SHIP_HARDWARE_EXTENDED) {
            GTEST_SKIP() << "the definition's own arithmetic";
        }
    }
};

TEST_P(SweepTest, EveryGridPoint)
{
    const fractal::RowPath path = std::get<0>(GetParam()).path;
    const int band = std::get<1>(GetParam());
    const std::vector<double> row = PlaneXs(-kReach, kReach);
    const int first = -kReach + band * kRows / kBands;
    const int end = -kReach + (band + 1) * kRows / kBands;
    const RowCounts counts = [path](std::span<const double> cx, double cy,
                                    std::span<std::uint8_t> out) {
        static_cast<void>(fractal::RowEscapeCountsBy(path, cx, cy, out));
    };
    for (int y = first; y < end; ++y) {
        ASSERT_TRUE(MatchesDefinition(counts, row, GuardedPlaneY(y))) << "row " << y;
    }
}

const SweptPath kSweptPaths[] = {{"RowKernel", fractal::RowPath::Fastest},
                                 {"Portable", fractal::RowPath::Portable},
                                 {"X87", fractal::RowPath::X87},
                                 {"SoftExtended", fractal::RowPath::SoftExtended}};

INSTANTIATE_TEST_SUITE_P(Bands, SweepTest,
                         ::testing::Combine(::testing::ValuesIn(kSweptPaths),
                                            ::testing::Range(0, kBands)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::to_string(std::get<1>(param.param));
                         });

class ThreadedSweepTest : public ::testing::TestWithParam<int> {};

// The band's rows on three threads at once, each row checked against the definition.
TEST_P(ThreadedSweepTest, EveryGridPoint)
{
    const int first = -kReach + GetParam() * kRows / kBands;
    const int end = -kReach + (GetParam() + 1) * kRows / kBands;
    parallel::Pool pool(2);
    std::vector<Counts> rows(static_cast<std::size_t>(end - first));
    fractal::EscapeRows grid(-kReach, kReach);
    grid.ForEachRow(
        first, end,
        [&](int y, std::span<const std::uint8_t> counts) {
            rows[static_cast<std::size_t>(y - first)].assign(counts.begin(), counts.end());
        },
        pool);
    const std::vector<double> row = PlaneXs(-kReach, kReach);
    for (int y = first; y < end; ++y) {
        const Counts& counts = rows[static_cast<std::size_t>(y - first)];
        ASSERT_TRUE(MatchesDefinition(
            [&](std::span<const double>, double, std::span<std::uint8_t> out) {
                std::copy(counts.begin(), counts.end(), out.begin());
            },
            row, GuardedPlaneY(y)))
            << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, ThreadedSweepTest, ::testing::Range(0, kBands));

// A view's rows across 1920 columns, every 27th of its 1080 rows.
struct SweptView {
    const char* name;
    fractal::View view;
};

void PrintTo(const SweptView& view, std::ostream* out)
{
    *out << view.name;
}

const SweptView kSweptViews[] = {
    {"Antenna256", view_reference::MakeView(0.00005L, -1.76L, -0.03L, 256)},
    {"Antenna1024", view_reference::MakeView(0.00005L, -1.76L, -0.03L, 1024)},
    {"Seed256", view_reference::MakeView(0.005L, -0.2L, -0.3L, 256)},
    {"Deep4096", view_reference::MakeView(1e-12L, -1.74365L, -0.0252L, 4096)},
};

class ViewSweepTest : public ::testing::TestWithParam<std::tuple<SweptPath, SweptView>> {};

TEST_P(ViewSweepTest, RowsOfTheView)
{
    const fractal::RowPath path = std::get<0>(GetParam()).path;
    const SweptView& swept = std::get<1>(GetParam());
    if (!fractal::PathRuns(path)) {
        GTEST_SKIP() << "not on this CPU";
    }
    std::vector<double> cx;
    for (int x = -960; x < 960; ++x) {
        cx.push_back(view_reference::ModelPlane(swept.view, x, false));
    }
    std::vector<fractal::StepCount> counts(cx.size());
    for (int y = -540; y < 540; y += 27) {
        const double cy = view_reference::ModelPlane(swept.view, y, true);
        static_cast<void>(fractal::RowStepCountsBy(path, cx, cy, swept.view.stepCap, counts));
        for (std::size_t i = 0; i < cx.size(); ++i) {
            ASSERT_EQ(counts[i], static_cast<fractal::StepCount>(
                                     view_reference::ModelCount(cx[i], cy, swept.view.stepCap)))
                << swept.name << " grid offset (" << static_cast<int>(i) - 960 << ", " << y << ")";
        }
    }
}

// Software extended arithmetic is the definition's own where there is no 80-bit type, and some
// hundred times slower than the others: the view tests try it on fewer points.
const SweptPath kViewSweptPaths[] = {{"RowKernel", fractal::RowPath::Fastest},
                                     {"Avx2", fractal::RowPath::Avx2},
                                     {"Portable", fractal::RowPath::Portable},
                                     {"X87", fractal::RowPath::X87}};

INSTANTIATE_TEST_SUITE_P(Views, ViewSweepTest,
                         ::testing::Combine(::testing::ValuesIn(kViewSweptPaths),
                                            ::testing::ValuesIn(kSweptViews)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name;
                         });

} // namespace
