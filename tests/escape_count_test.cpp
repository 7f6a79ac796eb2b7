// SPDX-License-Identifier: MIT
#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"

#include <gtest/gtest.h>

#include <optional>

#include <cmath>

namespace {

struct GridCase {
    const char* what;
    int x;
    int y;
    int steps;
};

// Grid offsets at the stored window size (half-width 432, half-height 343).
const GridCase kGridCases[] = {
    {"paint-area pixel (0, 0)", -432, -343, 2},
    {"paint-area pixel (815, 631)", 383, 288, 2},
    {"paint-area pixel (92, 333)", -340, -10, 4},
    {"grid centre", 0, 0, fractal::kStepCap},
    {"paint-area pixel (332, 343)", -100, 0, fractal::kStepCap},
};

TEST(EscapeCount, KnownPixels)
{
    const fractal::ExtendedPrecision precision;
    for (const GridCase& c : kGridCases) {
        EXPECT_EQ(fractal::EscapeCount(c.x, c.y), c.steps) << c.what;
    }
}

TEST(EscapeCount, PlaneCoordinatesAreTheRoundedExtendedValues)
{
    const fractal::ExtendedPrecision precision;
    EXPECT_EQ(fractal::PlaneX(-432), -2.36);
    EXPECT_EQ(fractal::PlaneY(-343), -2.015);
    EXPECT_EQ(fractal::PlaneX(0), -0.2);
    EXPECT_EQ(fractal::PlaneY(0), -0.3);
    EXPECT_EQ(fractal::PlaneX(-500), -2.7);
}

struct PlaneCase {
    const char* what;
    double cx;
    double cy;
    int steps;
};

TEST(EscapeCount, SquaredMagnitudeOfSixteenEscapes)
{
    const fractal::ExtendedPrecision precision;
    const PlaneCase cases[] = {
        {"z1 = (4, 0): exactly 16", 4.0, 0.0, 1},
        {"z1 = (0, 4): exactly 16", 0.0, 4.0, 1},
        {"z1 just inside the bound", std::nextafter(4.0, 0.0), 0.0, 2},
        {"z1 = (-4, 0): exactly 16", -4.0, 0.0, 1},
    };
    for (const PlaneCase& c : cases) {
        EXPECT_EQ(fractal::EscapeCountAt(c.cx, c.cy), c.steps) << c.what;
    }
}

// On the real axis the map is z -> z^2 + c, and every c above 1/4 escapes, later the closer c is
// to 1/4. Where the count falls from the cap to 29, the orbit on the cap's side reached almost 4 at
// step 29, so it escapes at exactly the 30th step: such a point counts as the cap.
TEST(EscapeCount, EscapeAtTheThirtiethStepReachesTheCap)
{
    const fractal::ExtendedPrecision precision;
    double capped = 0.26;
    double escaped = 0.5;
    ASSERT_EQ(fractal::EscapeCountAt(capped, 0.0), fractal::kStepCap);
    ASSERT_LT(fractal::EscapeCountAt(escaped, 0.0), fractal::kStepCap);
    while (std::nextafter(capped, escaped) < escaped) {
        const double middle = capped + (escaped - capped) / 2;
        (fractal::EscapeCountAt(middle, 0.0) == fractal::kStepCap ? capped : escaped) = middle;
    }
    EXPECT_EQ(fractal::EscapeCountAt(capped, 0.0), fractal::kStepCap);
    EXPECT_EQ(fractal::EscapeCountAt(escaped, 0.0), 29);
}

// Red 50 a step, wrapping at 256; no colour for a point that did not escape.
TEST(ShadeOf, RedByStepsAndNoneAtTheCap)
{
    const std::pair<int, int> cases[] = {{1, 50}, {2, 100}, {5, 250}, {6, 44}, {29, 170}};
    for (const auto& [k, red] : cases) {
        const std::optional<fractal::Rgb> shade = fractal::ShadeOf(k);
        ASSERT_TRUE(shade.has_value()) << "k = " << k;
        EXPECT_EQ(shade->red, red) << "k = " << k;
        EXPECT_EQ(shade->green, 0);
        EXPECT_EQ(shade->blue, 0);
    }
    EXPECT_FALSE(fractal::ShadeOf(fractal::kStepCap).has_value());
}

} // namespace
