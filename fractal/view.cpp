// SPDX-License-Identifier: MIT
// Each function sets the x87 unit to 64-bit precision, round to nearest, for its own operations,
// so that neither the caller's FPU state nor a compiler flag (the library is built without fast
// math or contraction) changes a rounding; the software extended numbers round to nearest always.
#include "fractal/view.h"

#include "extended_step.h"
#include "fractal/burning_ship.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace fractal {

namespace {

#if !BURNING_SHIP_SOFT_VIEW
// The x87 format's exponent bias and the exponent of its significand's lowest bit.
constexpr int kBias = 16383;
constexpr int kLowestBit = 63;
#endif

ViewNumber Integer(int value)
{
#if BURNING_SHIP_SOFT_VIEW
    return SoftExtended::FromInt(value);
#else
    return static_cast<ViewNumber>(value);
#endif
}

// To the nearest double; under ExtendedPrecision.
double Rounded(ViewNumber value)
{
#if BURNING_SHIP_SOFT_VIEW
    return value.ToDouble();
#else
    return static_cast<double>(value);
#endif
}

// 2 and 1/2: the zoom's factors, exact in both kinds of number.
ViewNumber Two()
{
    return FromParts({false, 1, 1});
}

ViewNumber Half()
{
    return FromParts({false, -1, 1});
}

// The largest scale a zoom out reaches: eight plane units a pixel, past which no two pixels of a
// row or column both lie within the escape radius of 4, whatever the paint area.
ViewNumber MaxScale()
{
    return FromParts({false, 3, 1});
}

// Whether the orbit of c goes on after its first step: the definition's test of z1 = c.
bool InsideAtFirstStep(double cx, double cy)
{
#if BURNING_SHIP_SOFT_VIEW
    const SoftExtended x = SoftExtended::FromDouble(cx);
    const SoftExtended y = SoftExtended::FromDouble(cy);
    return x * x + y * y < SoftExtended::FromParts(false, 0, 16);
#else
    return extended::Inside(cx, cy);
#endif
}

View Zoomed(const View& view, int gx, int gy, ViewNumber factor)
{
    const ViewNumber scale = view.scale * factor;
    const ViewNumber shift = view.scale - scale;
    return {scale, view.originX + Integer(gx) * shift, view.originY + Integer(gy) * shift,
            view.stepCap};
}

// The grid offsets of a paint area's columns (or rows) of the given extent.
struct Offsets {
    int first;
    int last;
};

Offsets OffsetsOf(int extent)
{
    const int half = extent / 2;
    return {-half, extent - 1 - half};
}

int ClampedStepCap(int stepCap)
{
    return std::clamp(stepCap, kMinStepCap, kMaxStepCap);
}

} // namespace

ExtendedParts PartsOf(ViewNumber value)
{
#if BURNING_SHIP_SOFT_VIEW
    return {value.Negative(), value.Exponent(), value.Significand()};
#else
    // The x87 format in memory: the significand with its explicit top bit, then the sign and
    // the biased exponent.
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&value) + sizeof significand,
                sizeof signAndExponent);
    const bool negative = (signAndExponent & 0x8000U) != 0;
    const int biased = signAndExponent & 0x7FFF;
    if (significand == 0) {
        return {negative, 0, 0};
    }
    const int shift = std::countl_zero(significand);
    return {negative, std::max(biased, 1) - kBias - kLowestBit - shift, significand << shift};
#endif
}

ViewNumber FromParts(ExtendedParts parts)
{
#if BURNING_SHIP_SOFT_VIEW
    return SoftExtended::FromParts(parts.negative, parts.exponent, parts.significand);
#else
    const ExtendedPrecision precision;
    const ViewNumber magnitude =
        std::ldexp(static_cast<ViewNumber>(parts.significand), parts.exponent);
    return parts.negative ? -magnitude : magnitude;
#endif
}

ViewNumber ViewNumberOf(double value)
{
#if BURNING_SHIP_SOFT_VIEW
    return SoftExtended::FromDouble(value);
#else
    return static_cast<ViewNumber>(value);
#endif
}

double ToDouble(ViewNumber value)
{
    const ExtendedPrecision precision;
    return Rounded(value);
}

bool SameView(const View& a, const View& b)
{
    return PartsOf(a.scale) == PartsOf(b.scale) && PartsOf(a.originX) == PartsOf(b.originX) &&
           PartsOf(a.originY) == PartsOf(b.originY) && a.stepCap == b.stepCap;
}

View ButtonView()
{
    // 0.005, -0.2 and -0.3 to the nearest extended.
#if BURNING_SHIP_SOFT_VIEW
    return {SoftExtended::FromParts(false, -71, 0xA3D70A3D70A3D70AU),
            SoftExtended::FromParts(true, -66, 0xCCCCCCCCCCCCCCCDU),
            SoftExtended::FromParts(true, -65, 0x999999999999999AU), kStepCap};
#else
    return {0.005L, -0.2L, -0.3L, kStepCap};
#endif
}

View Coarser(const View& view, int factor)
{
    if (factor < 1 || factor > 64 || (factor & (factor - 1)) != 0) {
        throw std::invalid_argument("a coarser view's factor is a power of two from 1 to 64");
    }
    // Below MaxScale the product stays far inside the extended range: exact.
    const ExtendedPrecision precision;
    return {Integer(factor) * view.scale, view.originX, view.originY, view.stepCap};
}

double PlaneX(const View& view, int x)
{
    return Rounded(Integer(x) * view.scale + view.originX);
}

double PlaneY(const View& view, int y)
{
    return Rounded(Integer(y) * view.scale + view.originY);
}

// Zoom in stops where a further halving of the scale would give two neighbouring pixels of the
// paint area the same double c, which no deeper view could tell apart. Since c grows monotonically
// with the grid offset, and cx depends on the column alone, cy on the row alone, that is the test
// of each pair of neighbouring columns and each pair of neighbouring rows. In a paint area one
// pixel wide or high the grid centre's column (row) and the one before it count, so that the scale
// stops there too.
bool PixelsDistinct(const View& view, PaintSize paint)
{
    const ExtendedPrecision precision;
    const auto distinct = [](int extent, auto plane) {
        const Offsets offsets = OffsetsOf(std::max(extent, 2));
        double previous = plane(offsets.first);
        for (int offset = offsets.first + 1; offset <= offsets.last; ++offset) {
            const double next = plane(offset);
            if (next == previous) {
                return false;
            }
            previous = next;
        }
        return true;
    };
    return distinct(paint.width, [&view](int x) { return PlaneX(view, x); }) &&
           distinct(paint.height, [&view](int y) { return PlaneY(view, y); });
}

// The test's value, the extended sum of the extended squares, grows with |cx| and with |cy|, each
// rounding being monotone; so the pixel nearest the plane's axes in each coordinate, the column of
// least |cx| on the row of least |cy|, is the last to escape.
bool AllEscapeAtOnce(const View& view, PaintSize paint)
{
    if (paint.width <= 0 || paint.height <= 0) {
        return true;
    }
    const auto nearest = [](int extent, auto plane) {
        const Offsets offsets = OffsetsOf(extent);
        double least = std::fabs(plane(offsets.first));
        for (int offset = offsets.first + 1; offset <= offsets.last; ++offset) {
            least = std::min(least, std::fabs(plane(offset)));
        }
        return least;
    };
    const ExtendedPrecision precision;
    const double cx = nearest(paint.width, [&view](int x) { return PlaneX(view, x); });
    const double cy = nearest(paint.height, [&view](int y) { return PlaneY(view, y); });
    return !InsideAtFirstStep(cx, cy);
}

View ZoomedIn(const View& view, int gx, int gy, PaintSize paint)
{
    const ExtendedPrecision precision;
    const View next = Zoomed(view, gx, gy, Half());
    return PixelsDistinct(next, paint) ? next : view;
}

// Zoom out stops where every pixel of the paint area would escape at the first step, or past
// MaxScale, which a paint area whose grid centre stays inside the escape radius never reaches.
View ZoomedOut(const View& view, int gx, int gy, PaintSize paint)
{
    const ExtendedPrecision precision;
    const View next = Zoomed(view, gx, gy, Two());
    if (MaxScale() < next.scale || AllEscapeAtOnce(next, paint)) {
        return view;
    }
    return next;
}

View Dragged(const View& atPress, int dx, int dy)
{
    const ExtendedPrecision precision;
    return {atPress.scale, atPress.originX - Integer(dx) * atPress.scale,
            atPress.originY - Integer(dy) * atPress.scale, atPress.stepCap};
}

View Moved(const View& view, Arrow arrow)
{
    switch (arrow) {
    case Arrow::Left:
        return Dragged(view, kArrowPixels, 0);
    case Arrow::Right:
        return Dragged(view, -kArrowPixels, 0);
    case Arrow::Up:
        return Dragged(view, 0, kArrowPixels);
    case Arrow::Down:
        return Dragged(view, 0, -kArrowPixels);
    }
    return view;
}

View MoreSteps(const View& view)
{
    View next = view;
    next.stepCap = std::min(ClampedStepCap(view.stepCap) * 2, kMaxStepCap);
    return next;
}

View FewerSteps(const View& view)
{
    View next = view;
    next.stepCap = std::max(ClampedStepCap(view.stepCap) / 2, kMinStepCap);
    return next;
}

} // namespace fractal
