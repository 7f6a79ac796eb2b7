// SPDX-License-Identifier: MIT
// Every grid point x, y in [-2000, 2000] (16 million), by the row kernel, by the rows shared out
// between threads and by software extended arithmetic, against the definition. Bands of rows are
// separate tests, so that ctest -j spreads them; all are labelled long.
#include "fractal/escape_rows.h"
#include "fractal/exact_kernel.h"
#include "fractal/row_kernel.h"
#include "kernel_reference.h"
#include "parallel/pool.h"

#include <vector>

namespace {

constexpr int kReach = 2000;
constexpr int kBands = 16;
constexpr int kRows = 2 * kReach + 1;

class SweepTest : public ::testing::TestWithParam<int> {
protected:
    [[nodiscard]] static int First() { return -kReach + GetParam() * kRows / kBands; }
    [[nodiscard]] static int End() { return -kReach + (GetParam() + 1) * kRows / kBands; }

    // Each row of this test's band, through path.
    static void SweepBand(const RowCounts& path)
    {
        const std::vector<double> row = PlaneXs(-kReach, kReach);
        for (int y = First(); y < End(); ++y) {
            ASSERT_TRUE(MatchesDefinition(path, row, GuardedPlaneY(y))) << "row " << y;
        }
    }
};

TEST_P(SweepTest, RowKernel)
{
    SweepBand([](std::span<const double> cx, double cy, std::span<std::uint8_t> counts) {
        static_cast<void>(fractal::RowEscapeCounts(cx, cy, counts));
    });
}

// The band's rows on three threads at once, each row checked against the definition.
TEST_P(SweepTest, ThreadedRows)
{
    parallel::Pool pool(2);
    std::vector<Counts> rows(static_cast<std::size_t>(End() - First()));
    fractal::EscapeRows grid(-kReach, kReach);
    grid.ForEachRow(
        First(), End(),
        [&](int y, std::span<const std::uint8_t> counts) {
            rows[static_cast<std::size_t>(y - First())].assign(counts.begin(), counts.end());
        },
        pool);
    const std::vector<double> row = PlaneXs(-kReach, kReach);
    for (int y = First(); y < End(); ++y) {
        const Counts& counts = rows[static_cast<std::size_t>(y - First())];
        ASSERT_TRUE(MatchesDefinition(
            [&](std::span<const double>, double, std::span<std::uint8_t> out) {
                std::copy(counts.begin(), counts.end(), out.begin());
            },
            row, GuardedPlaneY(y)))
            << "row " << y;
    }
}

TEST_P(SweepTest, SoftExtended)
{
    SweepBand(fractal::SoftEscapeCounts);
}

INSTANTIATE_TEST_SUITE_P(Bands, SweepTest, ::testing::Range(0, kBands));

} // namespace
