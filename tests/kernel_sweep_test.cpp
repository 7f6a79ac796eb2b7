// SPDX-License-Identifier: MIT
// Every grid point x, y in [-2000, 2000] (16 million), by the row kernel and by software extended
// arithmetic, against the definition. Bands of rows are separate tests, so that ctest -j spreads
// them; all are labelled long.
#include "fractal/exact_kernel.h"
#include "fractal/row_kernel.h"
#include "kernel_reference.h"

namespace {

constexpr int kReach = 2000;
constexpr int kBands = 16;
constexpr int kRows = 2 * kReach + 1;

class SweepTest : public ::testing::TestWithParam<int> {
protected:
    // Each row of this test's band, through path.
    static void SweepBand(const RowCounts& path)
    {
        const std::vector<double> row = PlaneXs(-kReach, kReach);
        const int first = -kReach + GetParam() * kRows / kBands;
        const int end = -kReach + (GetParam() + 1) * kRows / kBands;
        for (int y = first; y < end; ++y) {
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

TEST_P(SweepTest, SoftExtended)
{
    SweepBand(fractal::SoftEscapeCounts);
}

INSTANTIATE_TEST_SUITE_P(Bands, SweepTest, ::testing::Range(0, kBands));

} // namespace
