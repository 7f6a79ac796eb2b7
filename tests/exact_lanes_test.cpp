// SPDX-License-Identifier: MIT
// The exact orbits in AVX-512 lanes on their own: every count is the definition's, over
// the views of many steps and the points whose steps the lanes cannot prove (an orbit on the real
// axis, tiny and subnormal coordinates, the escape bound, non-finite values), for rows of any
// length, whatever floating state the caller left.
#include "fractal/step_cap.h"
#include "view_reference.h"

#if BURNING_SHIP_AVX2_KERNEL
#include "fractal/avx512_kernel.h"
#include "fractal/exact_kernel.h"
#include "fractal/extended_precision.h"

#include <xmmintrin.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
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

// Random rows near the boundary, where orbits run long, escape late or settle on loops of every
// period, under caps from 2 to 4096: the counts are the x87 path's, point for point.
TEST_F(ExactLanesTest, RandomRowsNearTheBoundaryAreTheX87Paths)
{
    std::mt19937_64 random(1225);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Region {
        double x;
        double y;
        double width;
    };
    const Region regions[] = {{-1.76, -0.03, 0.1},
                              {-1.7437, -0.0252, 1e-6},
                              {-0.2, -0.3, 3.0},
                              {-1.9, 0.0, 0.05},
                              {0.3, -0.6, 0.2}};
    for (const Region& region : regions) {
        for (const int stepCap : {2, 37, 256, 1000, 4096}) {
            const double cy = region.y + (unit(random) - 0.5) * region.width;
            std::vector<double> cx(97);
            for (double& x : cx) {
                x = region.x + (unit(random) - 0.5) * region.width;
            }
            std::vector<StepCount> expected(cx.size());
            fractal::X87StepCounts(cx, cy, stepCap, expected);
            ASSERT_EQ(Counts(cx, cy, stepCap), expected)
                << "near (" << region.x << ", " << region.y << "), cy " << std::hexfloat << cy
                << ", cap " << stepCap;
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

// A double of at most `bits` significant bits, in [-2, 2).
double Short(std::mt19937_64& random, int bits)
{
    const auto top = std::uint64_t{1} << static_cast<unsigned>(bits);
    const auto m = static_cast<double>(random() % top);
    return std::ldexp(m, 1 - bits) - (random() % 2 == 0 ? 0.0 : 2.0);
}

// Single steps straight from the lanes, before any goes to the x87 unit: wherever they prove a
// step, it is the definition's, over inputs built to sit on the proof's edges. Short significands
// give exact sums and ties of doubles; products and squares next to powers of two take the binade
// below; cancelling sums leave few bits. Most steps must be proved, or the lanes would be no
// faster than the x87 unit.
TEST_F(ExactLanesTest, EveryProvedStepIsTheDefinitions)
{
    const fractal::ExtendedPrecision precision;
    std::mt19937_64 random(20261225);
    std::uniform_real_distribution<double> plane(-2.0, 2.0);
    std::uniform_real_distribution<double> nudge(-64.0, 64.0);
    const auto nearPowerOfTwo = [&] {
        const double t = std::ldexp(1.0, static_cast<int>(random() % 5) - 3);
        return t + nudge(random) * std::ldexp(t, -52);
    };
    struct Kind {
        const char* name;
        std::function<std::array<double, 4>()> point; // zx, zy, cx, cy
        double provedAtLeast;
    };
    const std::vector<Kind> kinds = {
        {"anywhere",
         [&] {
             return std::array{plane(random), plane(random), plane(random), plane(random)};
         },
         0.99},
        {"short significands",
         [&] {
             const int bits = 1 + static_cast<int>(random() % 26);
             return std::array{Short(random, bits), Short(random, bits), Short(random, bits),
                               Short(random, bits)};
         },
         0.5},
        {"squares next to powers of two",
         [&] {
             return std::array{std::sqrt(nearPowerOfTwo()), std::sqrt(nearPowerOfTwo()),
                               plane(random), plane(random)};
         },
         0.9},
        {"products next to powers of two",
         [&] {
             const double x = plane(random);
             return std::array{x, nearPowerOfTwo() / x, plane(random), -nearPowerOfTwo()};
         },
         0.5},
        {"cancelling sums",
         [&] {
             const double x = plane(random);
             const double y = plane(random) / 4;
             return std::array{x, y, y * y - x * x + nudge(random) * 0x1p-50,
                               -std::fabs(2 * x * y) + nudge(random) * 0x1p-50};
         },
         0.5},
    };
    for (const Kind& kind : kinds) {
        std::size_t steps = 0;
        std::size_t proved = 0;
        while (steps < 400000) {
            fractal::ProvedStepLanes lanes{};
            for (std::size_t lane = 0; lane < 8; ++lane) {
                std::array<double, 4> p = kind.point();
                while (p[0] * p[0] + p[1] * p[1] >= 15.0 || !std::isfinite(p[1])) {
                    p = kind.point();
                }
                lanes.zx[lane] = p[0];
                lanes.zy[lane] = p[1];
                lanes.cx[lane] = p[2];
                lanes.cy[lane] = p[3];
            }
            double zx[8];
            double zy[8];
            const unsigned bits = fractal::Avx512ProvedSteps(lanes, zx, zy);
            for (std::size_t lane = 0; lane < 8; ++lane) {
                ++steps;
                if ((bits >> lane & 1U) == 0) {
                    continue;
                }
                ++proved;
                std::array<double, 2> expected{lanes.zx[lane], lanes.zy[lane]};
                ModelStep(expected[0], expected[1], lanes.cx[lane], lanes.cy[lane]);
                ASSERT_TRUE(zx[lane] == expected[0] && zy[lane] == expected[1])
                    << kind.name << ": z = (" << std::hexfloat << lanes.zx[lane] << ", "
                    << lanes.zy[lane] << "), c = (" << lanes.cx[lane] << ", " << lanes.cy[lane]
                    << "): (" << zx[lane] << ", " << zy[lane] << "), the definition ("
                    << expected[0] << ", " << expected[1] << ")";
            }
        }
        EXPECT_GE(static_cast<double>(proved), kind.provedAtLeast * static_cast<double>(steps))
            << kind.name;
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
