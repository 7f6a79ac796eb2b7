// SPDX-License-Identifier: MIT
// Rectangles proved to stay inside: each step's enclosure holds the definition's step from its
// points, no rectangle with a point that escapes before the cap is ever proved, and a view's rows
// fill the interior tiles they prove with the model's counts.
#include "fractal/interior.h"
#include "fractal/view_rows.h"
#include "parallel/pool.h"
#include "view_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace {

using namespace view_reference; // NOLINT(google-build-using-namespace)
using fractal::Disc;
using fractal::PlaneBox;

// The definition's step from a stored z, as ModelCount takes it.
std::pair<double, double> ModelStep(double zx, double zy, double cx, double cy)
{
    const fractal::ExtendedPrecision precision;
    const Real x = RealOf(zx) * RealOf(zx) - RealOf(zy) * RealOf(zy) + RealOf(cx);
    const Real y = RealOf(2) * Abs(RealOf(zy) * RealOf(zx)) + RealOf(cy);
    return {Nearest(x), Nearest(y)};
}

bool InBox(const PlaneBox& box, double x, double y)
{
    return box.x.low <= x && x <= box.x.high && box.y.low <= y && y <= box.y.high;
}

bool InDisc(const Disc& disc, double x, double y)
{
    const long double dx = static_cast<long double>(x) - disc.x;
    const long double dy = static_cast<long double>(y) - disc.y;
    return std::sqrt(dx * dx + dy * dy) <= disc.radius;
}

// Widths from a point to a good part of the escape disc, so that both the roundings and the
// stretching are what the enclosure must hold.
constexpr double kWidths[] = {0.0, 1e-300, 1e-12, 1e-6, 3e-3, 0.4};

class Sampler {
public:
    double Uniform(double low, double high)
    {
        return std::uniform_real_distribution(low, high)(random_);
    }
    double Width() { return kWidths[std::uniform_int_distribution<std::size_t>(0, 5)(random_)]; }

private:
    std::mt19937_64 random_{20261225};
};

PlaneBox BoxAbout(Sampler& sampler, double reach)
{
    const double x = sampler.Uniform(-reach, reach);
    const double y = sampler.Uniform(-reach, reach);
    const double width = sampler.Width();
    return {{x, x + width}, {y, y + sampler.Width()}};
}

double Between(Sampler& sampler, fractal::Interval interval)
{
    return std::clamp(sampler.Uniform(interval.low, interval.high), interval.low, interval.high);
}

// Boxes and discs straddling the axes or not, of every width from a point up, with z and c
// sampled at their corners and inside.
TEST(StepEnclosureTest, HoldsTheDefinitionsStepFromEveryPoint)
{
    Sampler sampler;
    for (int trial = 0; trial < 20000; ++trial) {
        const PlaneBox zBox = BoxAbout(sampler, 1.5);
        const PlaneBox cBox = BoxAbout(sampler, 2.0);
        const PlaneBox box = fractal::StepEnclosure(zBox, cBox);
        const Disc zDisc{zBox.x.low, zBox.y.low, zBox.x.high - zBox.x.low};
        const Disc cDisc{cBox.x.low, cBox.y.low, cBox.y.high - cBox.y.low};
        const Disc disc = fractal::StepEnclosure(zDisc, cDisc);
        for (int sample = 0; sample < 6; ++sample) {
            const bool corner = sample < 2;
            const double zx =
                corner ? (sample == 0 ? zBox.x.low : zBox.x.high) : Between(sampler, zBox.x);
            const double zy =
                corner ? (sample == 0 ? zBox.y.high : zBox.y.low) : Between(sampler, zBox.y);
            const double cx = corner ? cBox.x.high : Between(sampler, cBox.x);
            const double cy = corner ? cBox.y.low : Between(sampler, cBox.y);
            const auto [x, y] = ModelStep(zx, zy, cx, cy);
            ASSERT_TRUE(InBox(box, x, y)) << "trial " << trial << ": z (" << zx << ", " << zy
                                          << ") c (" << cx << ", " << cy << ")";
            // Points of the discs: the centre, and one a little inside each radius.
            const double angle = sampler.Uniform(0.0, 6.28);
            const double reach = corner ? 0.0 : sampler.Uniform(0.0, 0.9);
            const double dzx = zDisc.x + zDisc.radius * reach * std::cos(angle);
            const double dzy = zDisc.y + zDisc.radius * reach * std::sin(angle);
            const double dcx = cDisc.x + cDisc.radius * reach * std::sin(angle);
            const double dcy = cDisc.y - cDisc.radius * reach * std::cos(angle);
            const auto [dx, dy] = ModelStep(dzx, dzy, dcx, dcy);
            ASSERT_TRUE(InDisc(disc, dx, dy)) << "trial " << trial << ": z (" << dzx << ", " << dzy
                                              << ") c (" << dcx << ", " << dcy << ")";
        }
    }
}

// A window of a view's grid and the model's counts of its points.
struct Window {
    const char* name;
    View view;
    int left;
    int top;
    int columns;
    int rows;
};

void PrintTo(const Window& window, std::ostream* out)
{
    *out << window.name;
}

// Each holds interior tiles that the rows prove and the boundary beside them.
const Window kWindows[] = {
    {"Seed256", MakeView(0.005L, -0.2L, -0.3L, 256), -192, -160, 384, 128},
    {"Antenna256", MakeView(0.00005L, -1.76L, -0.03L, 256), 160, 288, 256, 64},
};

std::vector<std::vector<int>> ModelWindow(const Window& window)
{
    std::vector<std::vector<int>> counts;
    for (int y = window.top; y < window.top + window.rows; ++y) {
        const double cy = ModelPlane(window.view, y, true);
        std::vector<int>& row = counts.emplace_back();
        for (int x = window.left; x < window.left + window.columns; ++x) {
            row.push_back(ModelCount(ModelPlane(window.view, x, false), cy, window.view.stepCap));
        }
    }
    return counts;
}

class InteriorWindowTest : public ::testing::TestWithParam<Window> {
protected:
    static const std::vector<std::vector<int>>& Counts()
    {
        static std::vector<std::pair<const char*, std::vector<std::vector<int>>>> done;
        for (const auto& [name, counts] : done) {
            if (name == GetParam().name) {
                return counts;
            }
        }
        return done.emplace_back(GetParam().name, ModelWindow(GetParam())).second;
    }
};

// Squares of 1 to 8 points at every place in the window, under the view's cap and under the cap
// one past their first escape: a square with a point that escapes before the cap is never proved,
// one point alone among those that stay included.
TEST_P(InteriorWindowTest, NoSquareWithAnEscapingPointIsProved)
{
    const Window& window = GetParam();
    const auto& counts = Counts();
    int proved = 0;
    int oneEscaping = 0;
    for (const int size : {1, 2, 4, 8}) {
        for (int top = 0; top + size <= window.rows; top += size) {
            for (int left = 0; left + size <= window.columns; left += size) {
                int least = window.view.stepCap;
                int escaping = 0;
                for (int y = top; y < top + size; ++y) {
                    for (int x = left; x < left + size; ++x) {
                        const int count =
                            counts[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                        least = std::min(least, count);
                        escaping += count < window.view.stepCap ? 1 : 0;
                    }
                }
                const PlaneBox box{{ModelPlane(window.view, window.left + left, false),
                                    ModelPlane(window.view, window.left + left + size - 1, false)},
                                   {ModelPlane(window.view, window.top + top, true),
                                    ModelPlane(window.view, window.top + top + size - 1, true)}};
                const bool inside = fractal::StaysInside(box, window.view.stepCap);
                ASSERT_TRUE(!inside || escaping == 0)
                    << size << " x " << size << " at (" << window.left + left << ", "
                    << window.top + top << "): " << escaping << " points escape";
                proved += inside ? 1 : 0;
                oneEscaping += size > 1 && escaping == 1 ? 1 : 0;
                if (least < window.view.stepCap) {
                    ASSERT_FALSE(fractal::StaysInside(box, least + 1))
                        << size << " x " << size << " at (" << window.left + left << ", "
                        << window.top + top << ") under the cap " << least + 1;
                }
            }
        }
    }
    EXPECT_GT(proved, 0);
    EXPECT_GT(oneEscaping, 0);
}

// The window's rows by a view's rows on the pool and a row at a time, each against the model,
// with the interior tiles among them filled.
TEST_P(InteriorWindowTest, RowsFillTheirInteriorTilesWithTheModelsCounts)
{
    const Window& window = GetParam();
    const auto& counts = Counts();
    const auto same = [&](int y, std::span<const fractal::StepCount> row) {
        const auto& expected = counts[static_cast<std::size_t>(y - window.top)];
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i] != static_cast<fractal::StepCount>(expected[i])) {
                return ::testing::AssertionFailure()
                       << "grid offset (" << window.left + static_cast<int>(i) << ", " << y
                       << "): " << row[i] << " steps, the model " << expected[i];
            }
        }
        return ::testing::AssertionSuccess();
    };
    const int right = window.left + window.columns - 1;
    fractal::ViewRows shared(window.view, window.left, right);
    parallel::Pool pool(3);
    std::vector<std::vector<fractal::StepCount>> drawn(static_cast<std::size_t>(window.rows));
    shared.ForEachRow(
        window.top, window.top + window.rows,
        [&](int y, std::span<const fractal::StepCount> row) {
            drawn[static_cast<std::size_t>(y - window.top)].assign(row.begin(), row.end());
        },
        pool);
    fractal::ViewRows single(window.view, window.left, right);
    for (int y = window.top; y < window.top + window.rows; ++y) {
        ASSERT_TRUE(same(y, drawn[static_cast<std::size_t>(y - window.top)])) << "on the pool";
        ASSERT_TRUE(same(y, single.Row(y))) << "a row at a time";
    }
    // At least a whole tile of 32 x 32 points in each.
    EXPECT_GE(shared.FilledPoints(), 1024U);
    EXPECT_GE(single.FilledPoints(), 1024U);
}

INSTANTIATE_TEST_SUITE_P(Views, InteriorWindowTest, ::testing::ValuesIn(kWindows),
                         [](const auto& named) { return std::string(named.param.name); });

} // namespace
