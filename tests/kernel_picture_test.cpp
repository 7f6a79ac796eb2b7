// SPDX-License-Identifier: MIT
// Whole pictures' grids through EscapeRows, as the click and the render take them, with each path
// forced in turn: how many of their points go to the exact path. That every count is the
// definition's is the sweep's to show (kernel_sweep_test.cpp), over a square holding these grids.
#include "fractal/escape_rows.h"
#include "fractal/fast_path.h"
#include "fractal/row_kernel.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ForcedPath {
    std::string name;
    fractal::RowPath path;
};

void PrintTo(const ForcedPath& path, std::ostream* out)
{
    *out << path.name;
}

class PicturePathTest : public ::testing::TestWithParam<ForcedPath> {
protected:
    void SetUp() override
    {
        if (!fractal::ForceRowPath(GetParam().path)) {
            GTEST_SKIP() << "not on this CPU";
        }
    }
    void TearDown() override { fractal::ForceRowPath(fractal::RowPath::Fastest); }
};

// The grids of the stored client size (864 x 687), full HD, a tall window and the smallest.
TEST_P(PicturePathTest, ExactPathPointsOfTheGrid)
{
    const std::pair<int, int> sizes[] = {{864, 687}, {1920, 1080}, {1000, 1500}, {1, 1}};
    for (const auto& [width, height] : sizes) {
        const int halfWidth = width / 2;
        const int halfHeight = height / 2;
        fractal::EscapeRows rows(-halfWidth, halfWidth);
        for (int y = -halfHeight; y <= halfHeight; ++y) {
            ASSERT_EQ(rows.Row(y).size(), static_cast<std::size_t>(2 * halfWidth + 1));
        }
        // The fast paths prove almost every count themselves; the exact ones compute them all.
        const std::size_t points = rows.ExactPathPoints();
        const auto all = static_cast<std::size_t>(2 * halfWidth + 1) *
                         static_cast<std::size_t>(2 * halfHeight + 1);
        const bool exact = GetParam().path == fractal::RowPath::X87 ||
                           GetParam().path == fractal::RowPath::SoftExtended ||
                           !fractal::kPortableFastPath;
        if (exact) {
            EXPECT_EQ(points, all) << width << " x " << height;
        } else {
            EXPECT_LE(points, all / 10000) << width << " x " << height;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PicturePathTest,
                         ::testing::Values(ForcedPath{"Fastest", fractal::RowPath::Fastest},
                                           ForcedPath{"Avx2", fractal::RowPath::Avx2},
                                           ForcedPath{"Portable", fractal::RowPath::Portable},
                                           ForcedPath{"X87", fractal::RowPath::X87},
                                           ForcedPath{"SoftExtended",
                                                      fractal::RowPath::SoftExtended}),
                         [](const auto& param) { return param.param.name; });

} // namespace
