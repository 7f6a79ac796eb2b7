// SPDX-License-Identifier: MIT
// What the window shows: a scale, an origin and a step cap, and the pure functions by which each
// action of the explorer turns one view into the next. The numbers are 80-bit extended and every
// operation rounds to nearest, so any program following the same rules reaches the same view.
// Start at View and ButtonView; the actions are at the end.
#pragma once

#include "fractal/extended_precision.h"
#include "fractal/soft_extended.h"
#include "fractal/step_cap.h"

#include <cstdint>

namespace fractal {

// The view's numbers are software extended where long double is not the x87 type; each operation
// rounds alike either way.
#if !BURNING_SHIP_HARDWARE_EXTENDED
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): chooses code in #if, where constexpr cannot
#define BURNING_SHIP_SOFT_VIEW 1
using ViewNumber = SoftExtended;
#else
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define BURNING_SHIP_SOFT_VIEW 0
using ViewNumber = long double;
#endif

// A view number as sign, 64-bit significand (top bit set, or 0 for a zero) and the exponent of
// its lowest bit: the same value in every build, for writing a view down and reading it back.
struct ExtendedParts {
    bool negative = false;
    int exponent = 0;
    std::uint64_t significand = 0;
    friend bool operator==(const ExtendedParts&, const ExtendedParts&) = default;
};

// Exact both ways for every finite view number and every value with a 64-bit significand in the
// x87 range.
[[nodiscard]] ExtendedParts PartsOf(ViewNumber value);
[[nodiscard]] ViewNumber FromParts(ExtendedParts parts);
// Exact.
[[nodiscard]] ViewNumber ViewNumberOf(double value);
// Rounded to the nearest double.
[[nodiscard]] double ToDouble(ViewNumber value);

struct View {
    ViewNumber scale;   // plane units per pixel
    ViewNumber originX; // the point of the plane at the grid centre
    ViewNumber originY;
    int stepCap; // kMinStepCap .. kMaxStepCap
};

// Whether the two hold the same numbers, bit for bit.
[[nodiscard]] bool SameView(const View& a, const View& b);

// The button's picture: scale 0.005, origin (-0.2, -0.3), 30 steps, each number the extended
// value nearest to the decimal.
[[nodiscard]] View ButtonView();

// The point of the plane under grid offset x (to the right) and y (downward) from the grid
// centre: RN_double(RN_ext(x * scale) + origin). For the button's view, PlaneX(x) and PlaneY(y).
// Under ExtendedPrecision, as those are; the functions below set it themselves.
[[nodiscard]] double PlaneX(const View& view, int x);
[[nodiscard]] double PlaneY(const View& view, int y);

// The view whose grid point (i, j) is this view's (factor * i, factor * j): the scale times
// factor, a power of two from 1 to 64, and the same origin and cap. Both products round once to
// the same value, so the points are the same doubles and their counts the same.
[[nodiscard]] View Coarser(const View& view, int factor);

// value / divisor rounded down, for a divisor above 0.
[[nodiscard]] constexpr int FloorDivided(int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// The grid point of Coarser(view, factor) whose block of the view's grid holds the view's grid
// offset: the offsets within factor / 2 of factor times it, the upper half-way one included.
[[nodiscard]] constexpr int CoarserOffset(int offset, int factor)
{
    return FloorDivided(offset + (factor / 2), factor);
}

// The paint area's size in pixels, its grid centre at (width / 2, height / 2).
struct PaintSize {
    int width = 0;
    int height = 0;
};

// One wheel notch at grid offset (gx, gy): the scale halves (in) or doubles (out) and the point
// under the pointer stays there. The view comes back unchanged at the limits (view.cpp says
// where they are).
[[nodiscard]] View ZoomedIn(const View& view, int gx, int gy, PaintSize paint);
[[nodiscard]] View ZoomedOut(const View& view, int gx, int gy, PaintSize paint);

// The view at the end of a drag of (dx, dy) pixels, from the view at the press: the picture
// follows the pointer.
[[nodiscard]] View Dragged(const View& atPress, int dx, int dy);

enum class Arrow : std::uint8_t { Left, Right, Up, Down };

// Pixels an arrow key moves the view.
inline constexpr int kArrowPixels = 64;

// What lies that way comes into sight: Right is a drag of kArrowPixels to the left.
[[nodiscard]] View Moved(const View& view, Arrow arrow);

// The step cap doubled, at most kMaxStepCap, or halved (rounding down), at least kMinStepCap.
[[nodiscard]] View MoreSteps(const View& view);
[[nodiscard]] View FewerSteps(const View& view);

// Whether the paint area's neighbouring pixels have distinct c, and whether every pixel of it
// escapes at the first step: the tests behind the zoom limits.
[[nodiscard]] bool PixelsDistinct(const View& view, PaintSize paint);
[[nodiscard]] bool AllEscapeAtOnce(const View& view, PaintSize paint);

} // namespace fractal
