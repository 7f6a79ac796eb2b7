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
#include "view_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace view_reference; // NOLINT(google-build-using-namespace)

// Checks views from three sides: the numbers they hold, the coordinates and step counts computed
// from them, and the zooms, drags, moves and step changes that turn one view into the next.
// Numbers are compared as sign, exponent and 64-bit significand, so a difference in the last bit
// fails. The count tests take each entry of kViews and hold the fractal functions to the model's
// columns and rows. The action tests start from a view in kSequences, feed each result into the
// next action and compare the final view with the worked parts.
TEST(ButtonView, PlanesAreTodaysOverTheSweptGrid)
{
    const View view = fractal::ButtonView();
    EXPECT_EQ(fractal::PartsOf(view.scale), (ExtendedParts{false, -71, 0xA3D70A3D70A3D70AU}));
    EXPECT_EQ(fractal::PartsOf(view.originX), (ExtendedParts{true, -66, 0xCCCCCCCCCCCCCCCDU}));
    EXPECT_EQ(fractal::PartsOf(view.originY), (ExtendedParts{true, -65, 0x999999999999999AU}));
    EXPECT_EQ(view.stepCap, fractal::kStepCap);
    // Today's picture: x * 0.005 - 0.2 and y * 0.005 - 0.3, by the model.
    const Real scale = RealOfParts({false, -71, 0xA3D70A3D70A3D70AU});
    // The shifts are positive because the formula below subtracts them, while the view holds the
    // same magnitudes as negative origins and adds them. Both forms must round to the same double.
    const Real shiftX = RealOfParts({false, -66, 0xCCCCCCCCCCCCCCCDU});
    const Real shiftY = RealOfParts({false, -65, 0x999999999999999AU});
    const fractal::ExtendedPrecision precision;
    for (int offset = -2000; offset <= 2000; ++offset) {
        const double x = Nearest(RealOf(offset) * scale - shiftX);
        const double y = Nearest(RealOf(offset) * scale - shiftY);
        ASSERT_EQ(fractal::PlaneX(view, offset), x) << offset;
        ASSERT_EQ(fractal::PlaneY(view, offset), y) << offset;
        // The overloads without a view must agree with the button's view, so a change to its scale
        // or origins has to reach both.
        ASSERT_EQ(fractal::PlaneX(offset), x) << offset;
        ASSERT_EQ(fractal::PlaneY(offset), y) << offset;
    }
}

TEST(ViewNumbers, PartsGoBothWaysExactly)
{
    // The two extreme cases have significands that need all 64 bits, so a conversion that went
    // through a 53-bit double on the way would lose their low bits.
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
    // Between 0.5 and 1 doubles lie 2^-53 apart. The low bits 0x400 add 2^-54, half that gap, and
    // the tie above goes to the even 0.75; one unit more, 0x401, is past the tie and goes up.
    EXPECT_EQ(fractal::ToDouble(fractal::FromParts({false, -64, 0xC000000000000401U})),
              0.75 + 0x1p-53);
    // 0xC00 adds 3 * 2^-54, halfway between one gap and two. The even neighbour is two gaps away,
    // 0.75 + 2^-52, and the sign plays no part in a tie.
    EXPECT_EQ(fractal::ToDouble(fractal::FromParts({true, -64, 0xC000000000000C00U})),
              -(0.75 + 0x1p-52));
    EXPECT_EQ(fractal::PartsOf(fractal::ViewNumberOf(-0.75)),
              (ExtendedParts{true, -64, 3ULL << 62}));
}

// A coarser view's grid points are the view's own, bit for bit, at every factor and offset, on
// views whose scales have all 64 bits in use; other factors are refused.
TEST(ViewNumbers, CoarserViewsShareTheViewsPoints)
{
    const View views[] = {
        fractal::ButtonView(),
        {fractal::FromParts({false, -80, 0xF0F0F0F0F0F0F0F1U}), fractal::ViewNumberOf(-1.76),
         fractal::ViewNumberOf(-0.03), 256},
        {fractal::FromParts({false, -105, 0xB504F333F9DE6485U}), fractal::ViewNumberOf(-1.74365),
         fractal::ViewNumberOf(-0.0252), 4096},
    };
    for (const View& view : views) {
        // These factors are powers of two, so scaling by them changes only the exponent. The
        // offset times the coarse scale then rounds just as the multiplied offset times the fine
        // scale does; a factor such as 3 would round the scale first.
        for (const int factor : {1, 2, 8, 64}) {
            const View coarse = fractal::Coarser(view, factor);
            EXPECT_EQ(coarse.stepCap, view.stepCap);
            for (const int i : {-1000, -121, -1, 0, 1, 7, 477, 999}) {
                ASSERT_EQ(fractal::PlaneX(coarse, i), fractal::PlaneX(view, factor * i))
                    << factor << " at " << i;
                ASSERT_EQ(fractal::PlaneY(coarse, i), fractal::PlaneY(view, factor * i))
                    << factor << " at " << i;
            }
        }
    }
    // Besides zero, a negative and two numbers that are not powers of two, 128 is here to hold the
    // upper limit: it is a power of two, but past the 64 accepted above.
    for (const int factor : {0, -8, 3, 12, 128}) {
        EXPECT_THROW(static_cast<void>(fractal::Coarser(fractal::ButtonView(), factor)),
                     std::invalid_argument)
            << factor;
    }
}

// Runs the tests below once for each entry of kViews. ModelRows keeps its counts under the view's
// name, so two entries with one name would share the first one's counts.
class ViewCounts : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewCounts, PlanesAndScalarCountsAreTheModels)
{
    const ViewCase& view = GetParam();
    // Held to the end of the test, so that PlaneX, PlaneY and EscapeCountAt run under it too;
    // ModelPlane and ModelCount hold one of their own only while they run.
    const fractal::ExtendedPrecision precision;
    const std::vector<double> cx = ModelColumns(view);
    const std::vector<int> columns = Each(view.columns);
    for (std::size_t i = 0; i < cx.size(); ++i) {
        ASSERT_EQ(fractal::PlaneX(view.view, columns[i]), cx[i]) << columns[i];
    }
    const auto& expected = ModelRows(view);
    const std::vector<int> rows = Each(view.rows);
    // A sample of every fifth row and every third column is enough for the scalar function, as the
    // next test compares whole rows. Both indices count sampled offsets, not grid offsets, and so
    // match expected[j][i].
    for (std::size_t j = 0; j < rows.size(); j += 5) {
        const double cy = fractal::PlaneY(view.view, rows[j]);
        // The row's coordinate is settled before its counts, so that a count that differs below
        // points at the iteration and not at its input.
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
        // A path that does not run here is passed over without failing the test, so a pass speaks
        // only for the paths that ran.
        if (!fractal::PathRuns(path)) {
            continue;
        }
        // One slot for each sampled column, reused from row to row: a slot that a path left
        // unwritten would still hold the count of the row before.
        std::vector<fractal::StepCount> counts(cx.size());
        for (std::size_t j = 0; j < rows.size(); ++j) {
            // The coordinate comes from the model, so all paths start from the same input and only
            // their counting is compared.
            const double cy = ModelPlane(view.view, rows[j], true);
            static_cast<void>(fractal::RowStepCountsBy(path, cx, cy, view.view.stepCap, counts));
            ASSERT_TRUE(SameCounts(view, rows[j], expected[j], counts))
                << "path " << static_cast<int>(path);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Views, ViewCounts, ::testing::ValuesIn(kViews),
                         [](const auto& named) { return std::string(named.param.name); });

// Actions, each on the view the previous one left.
struct Action {
    // The kind decides which fields count: In and Out read x and y as a grid offset, Drag reads
    // them as a distance, and Key reads only the arrow. The others read none, so {Action::More} is
    // a whole action.
    enum Kind : std::uint8_t { In, Out, Drag, Key, More, Fewer, Home } kind;
    int x = 0;
    int y = 0;
    fractal::Arrow arrow = fractal::Arrow::Left;
};

// The offsets count from the grid centre, not from a corner: on the 864 pixel wide area the
// leftmost column is -432. The plane point at that offset stays where it is while the scale
// halves.
Action ZoomIn(int gx, int gy)
{
    return {Action::In, gx, gy};
}

// Keeps the plane point at the offset in place while the scale doubles, so the origin moves by
// minus the offset times the old scale: (100, -7) on the button's view takes x from -0.2 to -0.7.
Action ZoomOut(int gx, int gy)
{
    return {Action::Out, gx, gy};
}

// The picture follows the drag, so the origin moves the other way, by the distance times the
// scale.
Action DragBy(int dx, int dy)
{
    return {Action::Drag, dx, dy};
}

Action Press(fractal::Arrow arrow)
{
    return {Action::Key, 0, 0, arrow};
}

// Only the two zooms need the paint area, since their limits depend on which pixels it shows.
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
    // Reached only by a kind outside the enumeration; it leaves the view as it was.
    return view;
}

// A start, the actions to apply in order, and the parts and step cap the last view must have. A
// refused action is expected to leave the view unchanged, so a sequence may go on past a limit to
// show that it holds.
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

// GoogleTest finds this by argument type and prints the name where it would otherwise dump the
// bytes of the struct.
void PrintTo(const Sequence& sequence, std::ostream* out)
{
    *out << sequence.name;
}

// 2^exponent, and m * 2^exponent for a small integer m.
constexpr ExtendedParts Power(int exponent)
{
    // The significand has its top bit set, the form PartsOf gives, so the exponent gives up the 63
    // places: Power(-9) is 2^63 * 2^-72.
    return {false, exponent - 63, 1ULL << 63U};
}

// Shifts m up until its top bit is bit 63 and lowers the exponent to match: 259 * 2^-9 becomes
// (259 << 55) * 2^-64. m must not be 0, as no shift would end the loop; the table writes zero as
// {false, 0, 0}.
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
// This and kBinary must stay above kSequences, which copies them at start-up: variables in one
// source file are initialised in the order they are written.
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

// Each action works on the rounded result of the one before, so the worked values hold for this
// order of actions only.
TEST_P(ActionSequence, EndsInTheWorkedView)
{
    const Sequence& sequence = GetParam();
    View view = sequence.start;
    for (const Action& action : sequence.actions) {
        view = Apply(view, action, sequence.paint);
    }
    // Comparing parts shows all 64 significand bits; after a conversion to double, a difference in
    // the lowest bits could go unseen.
    EXPECT_EQ(fractal::PartsOf(view.scale), sequence.scale);
    EXPECT_EQ(fractal::PartsOf(view.originX), sequence.originX);
    EXPECT_EQ(fractal::PartsOf(view.originY), sequence.originY);
    EXPECT_EQ(view.stepCap, sequence.steps);
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Actions, ActionSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& named) { return std::string(named.param.name); });

// The actions give the same view whatever the x87 mode their caller left.
TEST(Actions, IgnoreTheCallersPrecision)
{
    // The control word outlives this test on its thread, so it is kept here and put back below;
    // otherwise later tests would compute in the changed mode.
    const std::uint16_t saved = fractal::ExtendedPrecision::ControlWord();
    // This zoom is chosen because its origin does not fit 64 bits exactly: -0.2 + 0.0025 has to be
    // rounded, so a changed mode would show. On kBinary the sums are exact and could hide it.
    const View nearest = fractal::ZoomedIn(kButton, 1, 0, kStored);
    // Bits 8 and 9 choose the significand and bits 10 and 11 the rounding; the low six bits keep
    // the floating-point exceptions masked.
    fractal::ExtendedPrecision::SetControlWord(0x0A7F); // 53-bit significand, round up
    const View other = fractal::ZoomedIn(kButton, 1, 0, kStored);
    // Unlike the zoom, PlaneX is called under a guard here. The lambda ends the guard's life
    // before the saved word is put back, so the two do not overlap.
    const double x = [] {
        const fractal::ExtendedPrecision precision;
        return fractal::PlaneX(kButton, 1);
    }();
    // Put back before the checks, so that a failing one cannot leave the mode changed and the
    // model runs from the usual state.
    fractal::ExtendedPrecision::SetControlWord(saved);
    EXPECT_TRUE(fractal::SameView(nearest, other));
    EXPECT_EQ(x, ModelPlane(kButton, 1, false));
}

} // namespace
