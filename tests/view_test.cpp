// SPDX-License-Identifier: MIT
// Views: their plane coordinates and escape counts on every path against a model written here
// from the definition, and the actions' arithmetic against values worked out by hand (exactly, in
// integers, rounding each operation to a 64-bit significand, ties to even).
#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"
#include "fractal/row_kernel.h"
#include "fractal/soft_extended.h"
#include "fractal/step_cap.h"
#include "fractal/view.h"
#include "fractal/view_rows.h"
#include "parallel/pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fractal::ExtendedParts;
using fractal::PaintSize;
using fractal::View;

// The model's arithmetic: the x87 type where there is one, else software extended.
#if BURNING_SHIP_HARDWARE_EXTENDED
using Real = long double;

Real RealOf(double value)
{
    return value;
}

Real RealOf(int value)
{
    return value;
}

double Nearest(Real value)
{
    return static_cast<double>(value);
}

Real RealOfParts(const ExtendedParts& parts)
{
    const Real magnitude = std::ldexp(static_cast<Real>(parts.significand), parts.exponent);
    return parts.negative ? -magnitude : magnitude;
}

Real Abs(Real value)
{
    return std::fabs(value);
}
#else
using Real = fractal::SoftExtended;

Real RealOf(double value)
{
    return Real::FromDouble(value);
}

Real RealOf(int value)
{
    return Real::FromInt(value);
}

double Nearest(Real value)
{
    return value.ToDouble();
}

Real RealOfParts(const ExtendedParts& parts)
{
    return Real::FromParts(parts.negative, parts.exponent, parts.significand);
}

Real Abs(Real value)
{
    return value.Abs();
}
#endif

// A view's number in the model, from its sign, significand and exponent as the view type holds
// them.
Real ModelNumber(fractal::ViewNumber value)
{
#if BURNING_SHIP_SOFT_VIEW
    return RealOfParts({value.Negative(), value.Exponent(), value.Significand()});
#else
    return value;
#endif
}

// The same long double, as the view type holds it: exact for an x87 value.
fractal::ViewNumber ViewNumberOf(long double value)
{
#if BURNING_SHIP_SOFT_VIEW
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    return fractal::SoftExtended::FromParts(std::signbit(value), exponent - 64, significand);
#else
    return value;
#endif
}

View MakeView(long double scale, long double originX, long double originY, int steps)
{
    return {ViewNumberOf(scale), ViewNumberOf(originX), ViewNumberOf(originY), steps};
}

double ModelPlane(const View& view, int offset, bool vertical)
{
    const fractal::ExtendedPrecision precision;
    const Real origin = ModelNumber(vertical ? view.originY : view.originX);
    return Nearest(RealOf(offset) * ModelNumber(view.scale) + origin);
}

// The definition, one operation at a time.
int ModelCount(double cx, double cy, int steps)
{
    const fractal::ExtendedPrecision precision;
    const Real escape = RealOf(16);
    const Real two = RealOf(2);
    double zx = 0.0;
    double zy = 0.0;
    int k = 0;
    while (RealOf(zx) * RealOf(zx) + RealOf(zy) * RealOf(zy) < escape && k < steps) {
        const Real x = RealOf(zx) * RealOf(zx) - RealOf(zy) * RealOf(zy) + RealOf(cx);
        const Real y = two * Abs(RealOf(zy) * RealOf(zx)) + RealOf(cy);
        zx = Nearest(x);
        zy = Nearest(y);
        ++k;
    }
    return k;
}

// The grid offsets first, first + stride, ... up to last.
struct Offsets {
    int first;
    int last;
    int stride;
};

std::vector<int> Each(const Offsets& offsets)
{
    std::vector<int> all;
    for (int offset = offsets.first; offset <= offsets.last; offset += offsets.stride) {
        all.push_back(offset);
    }
    return all;
}

struct ViewCase {
    const char* name;
    View view;
    Offsets columns;
    Offsets rows;
};

void PrintTo(const ViewCase& view, std::ostream* out)
{
    *out << view.name;
}

const ViewCase kViews[] = {
    {"Button30", fractal::ButtonView(), {-432, 431, 1}, {-343, 343, 7}},
    {"Button256", MakeView(0.005L, -0.2L, -0.3L, 256), {-432, 431, 1}, {-343, 343, 7}},
    {"Antenna256", MakeView(0.00005L, -1.76L, -0.03L, 256), {-960, 959, 5}, {-540, 539, 12}},
    {"Antenna1024", MakeView(0.00005L, -1.76L, -0.03L, 1024), {-960, 959, 5}, {-540, 539, 12}},
    {"Deep4096", MakeView(1e-12L, -1.74365L, -0.0252L, 4096), {-16, 15, 1}, {-16, 15, 1}},
    {"OneStep", MakeView(0.005L, -0.2L, -0.3L, 1), {-432, 431, 9}, {-343, 343, 49}},
    {"TwoSteps", MakeView(0.005L, -0.2L, -0.3L, 2), {-432, 431, 9}, {-343, 343, 49}},
    {"MostSteps",
     MakeView(1e-12L, -1.74365L, -0.0252L, fractal::kMaxStepCap),
     {-2, 1, 1},
     {0, 0, 1}},
};

std::vector<double> ModelColumns(const ViewCase& view)
{
    std::vector<double> cx;
    for (const int x : Each(view.columns)) {
        cx.push_back(ModelPlane(view.view, x, false));
    }
    return cx;
}

// The model's counts of each row, computed once for all the paths.
const std::vector<std::vector<fractal::StepCount>>& ModelRows(const ViewCase& view)
{
    static std::mutex guard;
    static std::vector<std::pair<std::string, std::vector<std::vector<fractal::StepCount>>>> done;
    const std::lock_guard lock(guard);
    for (const auto& [name, rows] : done) {
        if (name == view.name) {
            return rows;
        }
    }
    const std::vector<double> cx = ModelColumns(view);
    std::vector<std::vector<fractal::StepCount>> rows;
    for (const int y : Each(view.rows)) {
        const double cy = ModelPlane(view.view, y, true);
        std::vector<fractal::StepCount>& row = rows.emplace_back();
        for (const double x : cx) {
            row.push_back(static_cast<fractal::StepCount>(ModelCount(x, cy, view.view.stepCap)));
        }
    }
    return done.emplace_back(view.name, std::move(rows)).second;
}

// The first point whose count differs from the model's, if any.
::testing::AssertionResult SameCounts(const ViewCase& view, int y,
                                      const std::vector<fractal::StepCount>& expected,
                                      std::span<const fractal::StepCount> actual)
{
    const std::vector<int> columns = Each(view.columns);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            return ::testing::AssertionFailure()
                   << "grid offset (" << columns[i] << ", " << y << "): " << actual[i]
                   << " steps, the model " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ButtonView, PlanesAreTodaysOverTheSweptGrid)
{
    const View view = fractal::ButtonView();
    EXPECT_EQ(fractal::PartsOf(view.scale), (ExtendedParts{false, -71, 0xA3D70A3D70A3D70AU}));
    EXPECT_EQ(fractal::PartsOf(view.originX), (ExtendedParts{true, -66, 0xCCCCCCCCCCCCCCCDU}));
    EXPECT_EQ(fractal::PartsOf(view.originY), (ExtendedParts{true, -65, 0x999999999999999AU}));
    EXPECT_EQ(view.stepCap, fractal::kStepCap);
    // Today's picture: x * 0.005 - 0.2 and y * 0.005 - 0.3, by the model.
    const Real scale = RealOfParts({false, -71, 0xA3D70A3D70A3D70AU});
    const Real shiftX = RealOfParts({false, -66, 0xCCCCCCCCCCCCCCCDU});
    const Real shiftY = RealOfParts({false, -65, 0x999999999999999AU});
    const fractal::ExtendedPrecision precision;
    for (int offset = -2000; offset <= 2000; ++offset) {
        const double x = Nearest(RealOf(offset) * scale - shiftX);
        const double y = Nearest(RealOf(offset) * scale - shiftY);
        ASSERT_EQ(fractal::PlaneX(view, offset), x) << offset;
        ASSERT_EQ(fractal::PlaneY(view, offset), y) << offset;
        ASSERT_EQ(fractal::PlaneX(offset), x) << offset;
        ASSERT_EQ(fractal::PlaneY(offset), y) << offset;
    }
}

TEST(ViewNumbers, PartsGoBothWaysExactly)
{
    const ExtendedParts cases[] = {
        {false, 0, 0},
        {true, -66, 0xCCCCCCCCCCCCCCCDU},
        {false, -1136, 0x8000000000000001U}, // far below the doubles
        {false, 960, 0xFFFFFFFFFFFFFFFFU},   // far above them
    };
    for (const ExtendedParts& parts : cases) {
        EXPECT_EQ(fractal::PartsOf(fractal::FromParts(parts)), parts) << parts.exponent;
    }
    // To the nearest double, ties to even.
    EXPECT_EQ(fractal::ToDouble(fractal::FromParts({false, -64, 0xC000000000000400U})), 0.75);
    EXPECT_EQ(fractal::ToDouble(fractal::FromParts({false, -64, 0xC000000000000401U})),
              0.75 + 0x1p-53);
    EXPECT_EQ(fractal::ToDouble(fractal::FromParts({true, -64, 0xC000000000000C00U})),
              -(0.75 + 0x1p-52));
    EXPECT_EQ(fractal::PartsOf(fractal::ViewNumberOf(-0.75)),
              (ExtendedParts{true, -64, 3ULL << 62}));
}

class ViewCounts : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewCounts, PlanesAndScalarCountsAreTheModels)
{
    const ViewCase& view = GetParam();
    const fractal::ExtendedPrecision precision;
    const std::vector<double> cx = ModelColumns(view);
    const std::vector<int> columns = Each(view.columns);
    for (std::size_t i = 0; i < cx.size(); ++i) {
        ASSERT_EQ(fractal::PlaneX(view.view, columns[i]), cx[i]) << columns[i];
    }
    const auto& expected = ModelRows(view);
    const std::vector<int> rows = Each(view.rows);
    for (std::size_t j = 0; j < rows.size(); j += 5) {
        const double cy = fractal::PlaneY(view.view, rows[j]);
        ASSERT_EQ(cy, ModelPlane(view.view, rows[j], true)) << rows[j];
        for (std::size_t i = 0; i < cx.size(); i += 3) {
            ASSERT_EQ(fractal::EscapeCountAt(cx[i], cy, view.view.stepCap), expected[j][i])
                << "grid offset (" << columns[i] << ", " << rows[j] << ")";
        }
    }
}

TEST_P(ViewCounts, EveryPathGivesTheModelsCounts)
{
    const ViewCase& view = GetParam();
    const std::vector<double> cx = ModelColumns(view);
    const auto& expected = ModelRows(view);
    const std::vector<int> rows = Each(view.rows);
    const fractal::RowPath paths[] = {fractal::RowPath::Fastest, fractal::RowPath::Avx2,
                                      fractal::RowPath::Portable, fractal::RowPath::X87,
                                      fractal::RowPath::SoftExtended};
    for (const fractal::RowPath path : paths) {
        if (!fractal::PathRuns(path)) {
            continue;
        }
        std::vector<fractal::StepCount> counts(cx.size());
        for (std::size_t j = 0; j < rows.size(); ++j) {
            const double cy = ModelPlane(view.view, rows[j], true);
            static_cast<void>(fractal::RowStepCountsBy(path, cx, cy, view.view.stepCap, counts));
            ASSERT_TRUE(SameCounts(view, rows[j], expected[j], counts))
                << "path " << static_cast<int>(path);
        }
    }
}

// The rows of the whole run of columns on four threads, against the model's on the sampled ones.
TEST_P(ViewCounts, RowsOfTheViewOnThePool)
{
    const ViewCase& view = GetParam();
    const auto& expected = ModelRows(view);
    const std::vector<int> rows = Each(view.rows);
    fractal::ViewRows viewRows(view.view, view.columns.first, view.columns.last);
    parallel::Pool pool(4);
    // The first few sampled rows and those between them.
    const std::size_t sampled = std::min<std::size_t>(rows.size(), 4);
    std::vector<std::vector<fractal::StepCount>> drawn(sampled);
    const int top = view.rows.first;
    viewRows.ForEachRow(
        top, rows[sampled - 1] + 1,
        [&](int y, std::span<const fractal::StepCount> counts) {
            if ((y - top) % view.rows.stride != 0) {
                return;
            }
            auto& row = drawn[static_cast<std::size_t>((y - top) / view.rows.stride)];
            for (std::size_t i = 0; i < counts.size();
                 i += static_cast<std::size_t>(view.columns.stride)) {
                row.push_back(counts[i]);
            }
        },
        pool);
    for (std::size_t j = 0; j < sampled; ++j) {
        ASSERT_TRUE(SameCounts(view, rows[j], expected[j], drawn[j]));
    }
    const std::span<const fractal::StepCount> first = viewRows.Row(rows[0]);
    std::vector<fractal::StepCount> row;
    for (std::size_t i = 0; i < first.size(); i += static_cast<std::size_t>(view.columns.stride)) {
        row.push_back(first[i]);
    }
    EXPECT_TRUE(SameCounts(view, rows[0], expected[0], row));
}

INSTANTIATE_TEST_SUITE_P(Views, ViewCounts, ::testing::ValuesIn(kViews),
                         [](const auto& named) { return std::string(named.param.name); });

// Actions, each on the view the previous one left.
struct Action {
    enum Kind : std::uint8_t { In, Out, Drag, Key, More, Fewer, Home } kind;
    int x = 0;
    int y = 0;
    fractal::Arrow arrow = fractal::Arrow::Left;
};

Action ZoomIn(int gx, int gy)
{
    return {Action::In, gx, gy};
}

Action ZoomOut(int gx, int gy)
{
    return {Action::Out, gx, gy};
}

Action DragBy(int dx, int dy)
{
    return {Action::Drag, dx, dy};
}

Action Press(fractal::Arrow arrow)
{
    return {Action::Key, 0, 0, arrow};
}

View Apply(const View& view, const Action& action, PaintSize paint)
{
    switch (action.kind) {
    case Action::In:
        return fractal::ZoomedIn(view, action.x, action.y, paint);
    case Action::Out:
        return fractal::ZoomedOut(view, action.x, action.y, paint);
    case Action::Drag:
        return fractal::Dragged(view, action.x, action.y);
    case Action::Key:
        return fractal::Moved(view, action.arrow);
    case Action::More:
        return fractal::MoreSteps(view);
    case Action::Fewer:
        return fractal::FewerSteps(view);
    case Action::Home:
        return fractal::ButtonView();
    }
    return view;
}

struct Sequence {
    const char* name;
    View start;
    PaintSize paint;
    std::vector<Action> actions;
    ExtendedParts scale;
    ExtendedParts originX;
    ExtendedParts originY;
    int steps;
};

void PrintTo(const Sequence& sequence, std::ostream* out)
{
    *out << sequence.name;
}

// 2^exponent, and m * 2^exponent for a small integer m.
constexpr ExtendedParts Power(int exponent)
{
    return {false, exponent - 63, 1ULL << 63U};
}

constexpr ExtendedParts Binary(bool negative, std::uint64_t m, int exponent)
{
    int shift = 0;
    while ((m << static_cast<unsigned>(shift)) < (1ULL << 63U)) {
        ++shift;
    }
    return {negative, exponent - shift, m << static_cast<unsigned>(shift)};
}

constexpr ExtendedParts kButtonScale{false, -71, 0xA3D70A3D70A3D70AU};
constexpr ExtendedParts kButtonX{true, -66, 0xCCCCCCCCCCCCCCCDU};
constexpr ExtendedParts kButtonY{true, -65, 0x999999999999999AU};
constexpr PaintSize kStored{864, 687};
constexpr PaintSize kFour{4, 4};
const View kButton = fractal::ButtonView();
// Scale 2^-8, origin (0.5, -0.25): every product and sum below is exact.
const View kBinary = MakeView(0x1p-8L, 0.5L, -0.25L, 30);

const Sequence kSequences[] = {
    // In at (3, -5): origin + (3, -5) * 2^-9 = (0.505859375, -0.259765625); out there comes back.
    {"InOffCentre",
     kBinary,
     kStored,
     {ZoomIn(3, -5)},
     Power(-9),
     Binary(false, 259, -9),
     Binary(true, 133, -9),
     30},
    {"InThenOutAtOnePoint",
     kBinary,
     kStored,
     {ZoomIn(3, -5), ZoomOut(3, -5)},
     Power(-8),
     Power(-1),
     Binary(true, 1, -2),
     30},
    // origin - (7, -3) * 2^-8 = (0.47265625, -0.23828125), by one drag or by two.
    {"DragOddLengths",
     kBinary,
     kStored,
     {DragBy(7, -3)},
     Power(-8),
     Binary(false, 121, -8),
     Binary(true, 61, -8),
     30},
    {"ArrowsShowThatWay",
     kBinary,
     kStored,
     {Press(fractal::Arrow::Right), Press(fractal::Arrow::Up)},
     Power(-8),
     Binary(false, 3, -2),
     Binary(true, 1, -1),
     30},
    {"ArrowsThereAndBack",
     kBinary,
     kStored,
     {Press(fractal::Arrow::Left), Press(fractal::Arrow::Down), Press(fractal::Arrow::Right),
      Press(fractal::Arrow::Up)},
     Power(-8),
     Power(-1),
     Binary(true, 1, -2),
     30},
    // The button's numbers round at every step (worked in 64-bit integers, ties to even).
    {"ButtonInAtOne",
     kButton,
     kStored,
     {ZoomIn(1, 0)},
     {false, -72, 0xA3D70A3D70A3D70AU},
     {true, -66, 0xCA3D70A3D70A3D71U},
     kButtonY,
     30},
    {"ButtonInAtCorner",
     kButton,
     kStored,
     {ZoomIn(-432, 343)},
     {false, -72, 0xA3D70A3D70A3D70AU},
     {true, -63, 0xA3D70A3D70A3D70AU},
     {false, -64, 0x8EB851EB851EB851U},
     30},
    {"ButtonOutOffCentre",
     kButton,
     kStored,
     {ZoomOut(100, -7)},
     {false, -70, 0xA3D70A3D70A3D70AU},
     {true, -64, 0xB333333333333333U},
     {true, -65, 0x87AE147AE147AE15U},
     30},
    {"ButtonDrag",
     kButton,
     kStored,
     {DragBy(1, -1)},
     kButtonScale,
     {true, -66, 0xD1EB851EB851EB85U},
     {true, -65, 0x970A3D70A3D70A3EU},
     30},
    {"ButtonRightThenIn",
     kButton,
     kStored,
     {Press(fractal::Arrow::Right), ZoomIn(5, 5)},
     {false, -72, 0xA3D70A3D70A3D70AU},
     {false, -66, 0x87AE147AE147AE14U},
     {true, -65, 0x9333333333333334U},
     30},
    {"HomeIsTheButtonsView",
     kBinary,
     kStored,
     {ZoomIn(3, 3), DragBy(-9, 4), {Action::More}, {Action::Home}},
     kButtonScale,
     kButtonX,
     kButtonY,
     30},
    // Steps: 30 doubled to 2^20 and no further; halved, rounding down, to 1 and no further.
    {"MoreStepsToTheCap", kButton, kStored, std::vector<Action>(20, {Action::More}), kButtonScale,
     kButtonX, kButtonY, fractal::kMaxStepCap},
    {"FewerStepsToOne",
     kButton,
     kStored,
     {{Action::Fewer},
      {Action::Fewer},
      {Action::Fewer},
      {Action::Fewer},
      {Action::Fewer},
      {Action::Fewer}},
     kButtonScale,
     kButtonX,
     kButtonY,
     1},
    {"HalvedStepsRoundDown",
     kButton,
     kStored,
     {{Action::Fewer}, {Action::Fewer}, {Action::More}},
     kButtonScale,
     kButtonX,
     kButtonY,
     14},
    // Columns at origin 1 on a 4 x 4 area: 2^-52 apart, the doubles below and above 1 still differ;
    // 2^-53 apart, 1 + 2^-53 rounds to 1 on the grid centre's right.
    {"InStopsWherePixelsShareADouble",
     MakeView(0x1p-50L, 1.0L, 0.0L, 30),
     kFour,
     {ZoomIn(0, 0), ZoomIn(0, 0), ZoomIn(0, 0), ZoomIn(0, 0)},
     Power(-52),
     Power(0),
     {false, 0, 0},
     30},
    // A one-pixel area counts its grid centre and the pixel left of it: below 1 the doubles are
    // 2^-53 apart, and 1 - 2^-54 rounds to 1.
    {"InStopsOnOnePixel",
     MakeView(0x1p-51L, 1.0L, 0.0L, 30),
     {1, 1},
     {ZoomIn(0, 0), ZoomIn(0, 0), ZoomIn(0, 0)},
     Power(-53),
     Power(0),
     {false, 0, 0},
     30},
    // Origin 8 at scale 2 on a 4 x 4 area: the columns nearest the axis are at 4, |c|² = 16.
    {"OutStopsWhereAllEscape",
     MakeView(1.0L, 8.0L, 0.0L, 30),
     kFour,
     {ZoomOut(0, 0)},
     Power(0),
     Power(3),
     {false, 0, 0},
     30},
    {"OutGoesOnWhileOnePixelStays",
     MakeView(1.0L, 7.75L, 0.0L, 30),
     kFour,
     {ZoomOut(0, 0)},
     Power(1),
     Binary(false, 31, -2),
     {false, 0, 0},
     30},
    // The grid centre inside the escape radius: out stops at eight plane units a pixel.
    {"OutStopsAtEightUnitsAPixel",
     MakeView(2.0L, 0.0L, 0.0L, 30),
     kStored,
     {ZoomOut(0, 0), ZoomOut(0, 0), ZoomOut(0, 0)},
     Power(3),
     {false, 0, 0},
     {false, 0, 0},
     30},
    {"OutOnNoPaintArea", kButton, {0, 0}, {ZoomOut(0, 0)}, kButtonScale, kButtonX, kButtonY, 30},
};

class ActionSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(ActionSequence, EndsInTheWorkedView)
{
    const Sequence& sequence = GetParam();
    View view = sequence.start;
    for (const Action& action : sequence.actions) {
        view = Apply(view, action, sequence.paint);
    }
    EXPECT_EQ(fractal::PartsOf(view.scale), sequence.scale);
    EXPECT_EQ(fractal::PartsOf(view.originX), sequence.originX);
    EXPECT_EQ(fractal::PartsOf(view.originY), sequence.originY);
    EXPECT_EQ(view.stepCap, sequence.steps);
}

INSTANTIATE_TEST_SUITE_P(Actions, ActionSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& named) { return std::string(named.param.name); });

// The actions give the same view whatever the x87 mode their caller left.
TEST(Actions, IgnoreTheCallersPrecision)
{
    const std::uint16_t saved = fractal::ExtendedPrecision::ControlWord();
    const View nearest = fractal::ZoomedIn(kButton, 1, 0, kStored);
    fractal::ExtendedPrecision::SetControlWord(0x0A7F); // 53-bit significand, round up
    const View other = fractal::ZoomedIn(kButton, 1, 0, kStored);
    const double x = [] {
        const fractal::ExtendedPrecision precision;
        return fractal::PlaneX(kButton, 1);
    }();
    fractal::ExtendedPrecision::SetControlWord(saved);
    EXPECT_TRUE(fractal::SameView(nearest, other));
    EXPECT_EQ(x, ModelPlane(kButton, 1, false));
}

} // namespace
