// SPDX-License-Identifier: MIT
// The AVX2 path for long orbits on its own: every count it proves is the definition's, over views
// of many steps, beside the escape bound and where the double orbit comes back to itself; and it
// proves the counts of points that never escape instead of handing them over.
#include "fractal/step_cap.h"
#include "view_reference.h"

#if BURNING_SHIP_AVX2_KERNEL
#include "fractal/avx2_kernel.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

#if BURNING_SHIP_AVX2_KERNEL

using namespace view_reference; // NOLINT(google-build-using-namespace)
using fractal::StepCount;

class OrbitPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fractal::CpuHasAvx2Fma()) {
            GTEST_SKIP() << "no AVX2 and FMA";
        }
    }
};

std::vector<StepCount> OrbitCounts(const std::vector<double>& cx, double cy, int stepCap)
{
    std::vector<StepCount> counts(cx.size());
    const std::size_t handed =
        fractal::Avx2OrbitCounts(cx.data(), cx.size(), cy, stepCap, counts.data());
    EXPECT_EQ(handed, static_cast<std::size_t>(
                          std::count(counts.begin(), counts.end(), fractal::kHandedOverCount)));
    return counts;
}

// The first count that is neither handed over nor the definition's.
::testing::AssertionResult ProvedAreTheDefinitions(const std::vector<double>& cx, double cy,
                                                   int stepCap,
                                                   const std::vector<StepCount>& counts)
{
    for (std::size_t i = 0; i < cx.size(); ++i) {
        const auto expected = static_cast<StepCount>(ModelCount(cx[i], cy, stepCap));
        if (counts[i] != fractal::kHandedOverCount && counts[i] != expected) {
            return ::testing::AssertionFailure()
                   << "c = (" << std::hexfloat << cx[i] << ", " << cy << std::defaultfloat
                   << "): " << counts[i] << " steps, the definition " << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

// The views of many steps, every sampled point of each: the antenna's never-escaping points are
// where the loops are found, the deep view's where orbits run long before they escape.
TEST_F(OrbitPathTest, ProvedCountsOfTheViewsAreTheDefinitions)
{
    for (const char* name : {"Button256", "Antenna256", "Antenna1024", "Deep4096"}) {
        const ViewCase& view =
            *std::find_if(std::begin(kViews), std::end(kViews),
                          [name](const ViewCase& v) { return std::string(v.name) == name; });
        const std::vector<double> cx = ModelColumns(view);
        const auto& expected = ModelRows(view);
        const std::vector<int> rows = Each(view.rows);
        std::size_t provedAtCap = 0;
        for (std::size_t j = 0; j < rows.size(); ++j) {
            const double cy = ModelPlane(view.view, rows[j], true);
            const std::vector<StepCount> counts = OrbitCounts(cx, cy, view.view.stepCap);
            for (std::size_t i = 0; i < cx.size(); ++i) {
                ASSERT_TRUE(counts[i] == fractal::kHandedOverCount || counts[i] == expected[j][i])
                    << name << " grid offset (" << Each(view.columns)[i] << ", " << rows[j]
                    << "): " << counts[i] << " steps, the model " << expected[j][i];
                provedAtCap += counts[i] == static_cast<StepCount>(view.view.stepCap) ? 1U : 0U;
            }
        }
        if (std::string(name) != "Deep4096") {
            EXPECT_GT(provedAtCap, 0U) << name << ": no point proved to stay inside";
        }
    }
}

// Orbits that settle on a loop at once, or after a while: each proved at the cap, whatever the
// cap, and none handed over.
TEST_F(OrbitPathTest, LoopsOfTheDoubleOrbitEndAtTheCap)
{
    const std::vector<double> cx = {0.0, -1.0, -0.1, -0.5, 0.2};
    for (const double cy : {0.0, -0.1, 0.05}) {
        for (const int cap : {40, 256, 4096, fractal::kMaxStepCap}) {
            const std::vector<StepCount> counts = OrbitCounts(cx, cy, cap);
            ASSERT_TRUE(ProvedAreTheDefinitions(cx, cy, cap, counts)) << cap;
            for (std::size_t i = 0; i < cx.size(); ++i) {
                if (ModelCount(cx[i], cy, cap) == cap) {
                    EXPECT_EQ(counts[i], static_cast<StepCount>(cap))
                        << cx[i] << ", " << cy << " under " << cap;
                }
            }
        }
    }
}

// Neighbouring doubles where the definition's count changes along a row of the antenna: there an
// orbit passes closest to the escape bound and the bound decides with the least room.
TEST_F(OrbitPathTest, BothSidesOfCountEdges)
{
    constexpr int kCap = 256;
    const double cy = -0.03;
    std::vector<double> sides;
    constexpr int kPieces = 400;
    for (int i = 0; i < kPieces; ++i) {
        double low = -1.8 + 0.08 * i / kPieces;
        double high = -1.8 + 0.08 * (i + 1) / kPieces;
        const int lowCount = ModelCount(low, cy, kCap);
        if (lowCount == ModelCount(high, cy, kCap)) {
            continue;
        }
        while (std::nextafter(low, high) < high) {
            const double middle = low + (high - low) / 2;
            (ModelCount(middle, cy, kCap) == lowCount ? low : high) = middle;
        }
        sides.push_back(low);
        sides.push_back(high);
    }
    ASSERT_FALSE(sides.empty());
    EXPECT_TRUE(ProvedAreTheDefinitions(sides, cy, kCap, OrbitCounts(sides, cy, kCap)));
}

// Under a cap of 1 every count is 1; under 2 the test at z1 alone decides. Points it cannot
// start (not finite, or beyond 4 in a coordinate) and squared magnitudes at 16 are handed over
// or right.
TEST_F(OrbitPathTest, SmallCapsAndPointsItCannotStart)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> cx = {
        nan, inf, -inf, 1e300, 4.0, -4.0, 3.9, std::nextafter(4.0, 0.0), 0.0, -1.0, 2.5, 1e-310};
    for (const double cy : {0.0, nan, 4.0, -2.9, 1e-310}) {
        std::vector<StepCount> counts = OrbitCounts(cx, cy, 1);
        EXPECT_EQ(std::count(counts.begin(), counts.end(), 1U), std::ssize(counts));
        for (const int cap : {2, 3, 256}) {
            counts = OrbitCounts(cx, cy, cap);
            EXPECT_TRUE(ProvedAreTheDefinitions(cx, cy, cap, counts)) << cap;
        }
    }
}

// Caps below the lanes' first putting by: each lane still inside at the cap ends there, not at
// the first step the path looks at its lanes.
TEST_F(OrbitPathTest, CapsBelowTheFirstCheckEndAtTheCap)
{
    std::vector<double> cx;
    for (int i = -400; i <= 200; ++i) {
        cx.push_back(i * 0.005 - 0.2);
    }
    for (int cap = 2; cap <= 17; ++cap) {
        for (const double cy : {-0.3, -0.05, 0.2}) {
            EXPECT_TRUE(ProvedAreTheDefinitions(cx, cy, cap, OrbitCounts(cx, cy, cap))) << cap;
        }
    }
}

#endif

} // namespace
