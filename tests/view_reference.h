// SPDX-License-Identifier: MIT
// What a view's counts must match: a model of the definition written here, one operation at a
// time in the x87 type (software extended where there is none), and a few views to try.
#pragma once

#include "fractal/extended_precision.h"
#include "fractal/soft_extended.h"
#include "fractal/step_cap.h"
#include "fractal/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace view_reference {

using fractal::ExtendedParts;
using fractal::PaintSize;
using fractal::View;

// The model's arithmetic: the x87 type where there is one, else software extended.
#if BURNING_SHIP_HARDWARE_EXTENDED
using Real = long double;

inline Real RealOf(double value)
{
    return value;
}

inline Real RealOf(int value)
{
    return value;
}

inline double Nearest(Real value)
{
    return static_cast<double>(value);
}

inline Real RealOfParts(const ExtendedParts& parts)
{
    const Real magnitude = std::ldexp(static_cast<Real>(parts.significand), parts.exponent);
    return parts.negative ? -magnitude : magnitude;
}

inline Real Abs(Real value)
{
    return std::fabs(value);
}
#else
using Real = fractal::SoftExtended;

inline Real RealOf(double value)
{
    return Real::FromDouble(value);
}

inline Real RealOf(int value)
{
    return Real::FromInt(value);
}

inline double Nearest(Real value)
{
    return value.ToDouble();
}

inline Real RealOfParts(const ExtendedParts& parts)
{
    return Real::FromParts(parts.negative, parts.exponent, parts.significand);
}

inline Real Abs(Real value)
{
    return value.Abs();
}
#endif

// A view's number in the model, from its sign, significand and exponent as the view type holds
// them.
inline Real ModelNumber(fractal::ViewNumber value)
{
#if BURNING_SHIP_SOFT_VIEW
    return RealOfParts({value.Negative(), value.Exponent(), value.Significand()});
#else
    return value;
#endif
}

// The same long double, as the view type holds it: exact for an x87 value.
inline fractal::ViewNumber ViewNumberOf(long double value)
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

inline View MakeView(long double scale, long double originX, long double originY, int steps)
{
    return {ViewNumberOf(scale), ViewNumberOf(originX), ViewNumberOf(originY), steps};
}

inline double ModelPlane(const View& view, int offset, bool vertical)
{
    const fractal::ExtendedPrecision precision;
    const Real origin = ModelNumber(vertical ? view.originY : view.originX);
    return Nearest(RealOf(offset) * ModelNumber(view.scale) + origin);
}

// The definition's step from the stored z, one operation at a time. Needs ExtendedPrecision.
inline void ModelStep(double& zx, double& zy, double cx, double cy)
{
    const Real x = RealOf(zx) * RealOf(zx) - RealOf(zy) * RealOf(zy) + RealOf(cx);
    const Real y = RealOf(2) * Abs(RealOf(zy) * RealOf(zx)) + RealOf(cy);
    zx = Nearest(x);
    zy = Nearest(y);
}

// The definition, one operation at a time.
inline int ModelCount(double cx, double cy, int steps)
{
    const fractal::ExtendedPrecision precision;
    const Real escape = RealOf(16);
    double zx = 0.0;
    double zy = 0.0;
    int k = 0;
    while (RealOf(zx) * RealOf(zx) + RealOf(zy) * RealOf(zy) < escape && k < steps) {
        ModelStep(zx, zy, cx, cy);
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

inline std::vector<int> Each(const Offsets& offsets)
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

inline void PrintTo(const ViewCase& view, std::ostream* out)
{
    *out << view.name;
}

inline const ViewCase kViews[] = {
    {"Button30", fractal::ButtonView(), {-432, 431, 1}, {-343, 343, 7}},
    {"Button256", MakeView(0.005L, -0.2L, -0.3L, 256), {-432, 431, 1}, {-343, 343, 7}},
    {"Antenna256", MakeView(0.00005L, -1.76L, -0.03L, 256), {-960, 959, 5}, {-540, 539, 12}},
    {"Antenna1024", MakeView(0.00005L, -1.76L, -0.03L, 1024), {-960, 959, 5}, {-540, 539, 12}},
    {"Deep4096", MakeView(1e-12L, -1.74365L, -0.0252L, 4096), {-16, 15, 1}, {-16, 15, 1}},
    {"OneStep", MakeView(0.005L, -0.2L, -0.3L, 1), {-432, 431, 9}, {-343, 343, 49}},
    {"TwoSteps", MakeView(0.005L, -0.2L, -0.3L, 2), {-432, 431, 9}, {-343, 343, 49}},
    // A point of the deep view whose orbit escapes after 27,832 steps.
    {"MostSteps",
     MakeView(1e-12L, -1.74365L, -0.0252L, fractal::kMaxStepCap),
     {-13, -12, 1},
     {1, 1, 1}},
};

inline std::vector<double> ModelColumns(const ViewCase& view)
{
    std::vector<double> cx;
    for (const int x : Each(view.columns)) {
        cx.push_back(ModelPlane(view.view, x, false));
    }
    return cx;
}

// The model's counts of each row, computed once for all the paths.
inline const std::vector<std::vector<fractal::StepCount>>& ModelRows(const ViewCase& view)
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
inline ::testing::AssertionResult SameCounts(const ViewCase& view, int y,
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

} // namespace view_reference
