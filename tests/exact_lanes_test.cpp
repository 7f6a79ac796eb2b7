// SPDX-License-Identifier: MIT
// The exact orbits in AVX-512 lanes on their own: every count is the definition's, over
// the views of many steps and the points whose steps the lanes cannot prove (an orbit on the real
// axis, tiny and subnormal coordinates, the escape bound, non-finite values), for rows of any
// length, whatever floating state the caller left.
#include "fractal/step_cap.h"
#include "view_reference.h"

#if BURNING_SHIP_AVX2_KERNEL
#include "fractal/avx512_kernel.h"
#include "fractal/extended_precision.h"

#include <xmmintrin.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

#if BURNING_SHIP_AVX2_KERNEL

using namespace view_reference; // NOLINT(google-build-using-namespace)
using fractal::StepCount;

class ExactLanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fractal::CpuHasAvx512()) {
            GTEST_SKIP() << "no AVX-512";
        }
    }

    static std::vector<StepCount> Counts(const std::vector<double>& cx, double cy, int stepCap)
    {
        std::vector<StepCount> counts(cx.size(), fractal::kHandedOverCount);
        fractal::Avx512ExactCounts(cx.data(), cx.size(), cy, stepCap, counts.data());
        return counts;
    }
};

// Every sampled point of each view, against the tests' own model of the definition.
TEST_F(ExactLanesTest, ViewsAreTheDefinitions)
{
    for (const ViewCase& view : kViews) {
        const std::vector<double> cx = ModelColumns(view);
        const auto& expected = ModelRows(view);
        const std::vector<int> rows = Each(view.rows);
        for (std::size_t j = 0; j < rows.size(); ++j) {
            const double cy = ModelPlane(view.view, rows[j], true);
            ASSERT_EQ(Counts(cx, cy, view.view.stepCap), expected[j])
                << view.name << " grid row " << rows[j];
        }
    }
}

struct Row {
    const char* what;
    double cy;
    std::vector<double> cx;
    int stepCap;
};

// Each row's points, against EscapeCountAt.
TEST_F(ExactLanesTest, PointsWhoseStepsTheLanesCannotProve)
{
    const double tiny = 0x1p-480;
    const double subnormal = std::numeric_limits<double>::denorm_min();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Row> rows = {
        {"the real axis, where y stays 0", 0.0, {-1.5, -0.5, 0.25, -2.0, -1.76, -1.4, 0.0}, 300},
        {"c = 0 and its neighbours", 0.0, {0.0, -0.0, subnormal, -subnormal, tiny, -tiny}, 64},
        {"tiny and subnormal cy", subnormal, {-1.5, 0.0, tiny / 2, -1.76, 0.1}, 200},
        {"cy just above the lanes' smallest", tiny, {-1.5, tiny, tiny / 2, -1.76}, 200},
        {"cx at the lanes' smallest", -0.03, {tiny, std::nextafter(tiny, 0.0), -tiny}, 200},
        {"on and beside the escape bound",
         0.0,
         {4.0, -4.0, std::nextafter(4.0, 0.0), std::nextafter(-4.0, 0.0), std::nextafter(4.0, 5.0),
          -2.0, 2.0},
         50},
        {"non-finite and huge", 0.0, {inf, -inf, nan, 1e300, -1e300, -1e-300}, 50},
        {"a cap of one", -0.3, {-0.2, 0.0, 5.0, -1.76}, 1},
        {"a cap of two", -0.3, {-0.2, 0.0, 5.0, -1.76}, 2},
        {"interior points that settle on loops", -0.3, {-0.2, -0.3, -0.5, -0.1}, 5000},
    };
    for (const Row& row : rows) {
        const std::vector<StepCount> counts = Counts(row.cx, row.cy, row.stepCap);
        for (std::size_t i = 0; i < row.cx.size(); ++i) {
            EXPECT_EQ(counts[i], static_cast<StepCount>(
                                     fractal::EscapeCountAt(row.cx[i], row.cy, row.stepCap)))
                << row.what << ": c = (" << std::hexfloat << row.cx[i] << ", " << row.cy << ")";
        }
    }
}

// Rows shorter than one group and longer than all groups together, so lanes start empty, empty
// as the points run out, and take new points while others run on.
TEST_F(ExactLanesTest, RowsOfEveryLength)
{
    const ViewCase& view = kViews[2]; // the antenna at 256 steps
    const double cy = ModelPlane(view.view, -120, true);
    std::vector<double> all;
    for (int x = -300; x < -300 + 70; ++x) {
        all.push_back(ModelPlane(view.view, x, false));
    }
    for (std::size_t n = 0; n <= all.size(); n += (n < 40 ? 1 : 9)) {
        const std::vector<double> cx(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        const std::vector<StepCount> counts = Counts(cx, cy, view.view.stepCap);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(counts[i], static_cast<StepCount>(ModelCount(cx[i], cy, view.view.stepCap)))
                << n << " points, point " << i;
        }
    }
}

#if defined(__x86_64__)
// Flush to zero, round toward zero and a 53-bit x87 significand: the counts are the same, and the
// caller gets its state back.
TEST_F(ExactLanesTest, IgnoresAndGivesBackTheFloatingStateItFinds)
{
    const ViewCase& view = kViews[4]; // the deep view
    const std::vector<double> cx = ModelColumns(view);
    const double cy = ModelPlane(view.view, view.rows.first, true);
    const std::vector<StepCount> expected = Counts(cx, cy, view.view.stepCap);
    const unsigned savedCsr = _mm_getcsr();
    const std::uint16_t savedControl = fractal::ExtendedPrecision::ControlWord();
    constexpr unsigned kForeignCsr = 0x1F80U | 0x6000U | 0x8000U | 0x0040U;
    constexpr std::uint16_t kForeignControl = 0x027F;
    _mm_setcsr(kForeignCsr);
    fractal::ExtendedPrecision::SetControlWord(kForeignControl);
    const std::vector<StepCount> counts = Counts(cx, cy, view.view.stepCap);
    const unsigned csrAfter = _mm_getcsr();
    const std::uint16_t controlAfter = fractal::ExtendedPrecision::ControlWord();
    _mm_setcsr(savedCsr);
    fractal::ExtendedPrecision::SetControlWord(savedControl);
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(csrAfter, kForeignCsr);
    EXPECT_EQ(controlAfter, kForeignControl);
}
#endif

#endif

} // namespace
