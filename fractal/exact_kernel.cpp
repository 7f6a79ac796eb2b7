// SPDX-License-Identifier: MIT
#include "fractal/exact_kernel.h"

#include "exact_orbit.h"
#include "extended_step.h"
#include "fractal/burning_ship.h"
#if BURNING_SHIP_AVX2_KERNEL
#include "fractal/avx512_kernel.h"
#endif
#include "fractal/soft_burning_ship.h"
#include "fractal/step_cap.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace fractal {

#if BURNING_SHIP_HARDWARE_EXTENDED

namespace {

constexpr std::size_t kInFlight = 4;
constexpr std::size_t kNoPoint = static_cast<std::size_t>(-1);

// An orbit in flight and the point it belongs to.
struct Orbit {
    std::size_t index = kNoPoint;
    ExactOrbit exact;
};

Orbit Start(std::span<const double> cx, double cy, std::size_t index)
{
    return {index, StartExactly(cx[index], cy)};
}

// AdvanceExactly, inline for the x87 path's own loop.
//
// The next z depends on the stored z (two doubles) and c alone, and a zero's sign changes neither
// the test nor the step; so once a stored z equals one from an earlier step, the orbit repeats
// from there for ever, every z of the loop has passed the test, and the count is the cap. The
// orbit puts z by at steps 1, 2, 4, 8, ... (Brent's way), which finds a loop of period p within
// a few times p steps of the orbit's entering it.
bool Advance(ExactOrbit& orbit, double cy, int stepCap)
{
    if (!(extended::Inside(orbit.zx, orbit.zy) && orbit.k < stepCap)) {
        return false;
    }
    extended::Step(orbit.zx, orbit.zy, orbit.cx, cy);
    ++orbit.k;
    if (orbit.zx == orbit.keptX && orbit.zy == orbit.keptY) {
        orbit.k = stepCap;
        return false;
    }
    if (orbit.k == orbit.keep) {
        orbit.keptX = orbit.zx;
        orbit.keptY = orbit.zy;
        orbit.keep *= 2;
    }
    return true;
}

// Each orbit that finishes hands its slot to the next point, so the four chains stay busy until
// the points run out.
template <typename Count>
void X87Counts(std::span<const double> cx, double cy, int stepCap, std::span<Count> counts)
{
    const ExtendedPrecision precision;
    std::array<Orbit, kInFlight> orbits{};
    std::size_t next = 0;
    for (Orbit& orbit : orbits) {
        if (next < cx.size()) {
            orbit = Start(cx, cy, next++);
        }
    }
    std::size_t live = std::min(kInFlight, cx.size());
    while (live > 0) {
        for (Orbit& orbit : orbits) {
            if (orbit.index == kNoPoint || Advance(orbit.exact, cy, stepCap)) {
                continue;
            }
            counts[orbit.index] = static_cast<Count>(orbit.exact.k);
            if (next < cx.size()) {
                orbit = Start(cx, cy, next++);
            } else {
                orbit.index = kNoPoint;
                --live;
            }
        }
    }
}

} // namespace

// The first step from 0 gives c exactly in every precision, so an orbit starts there.
ExactOrbit StartExactly(double cx, double cy)
{
    return {cx, cx, cy, 1, cx, cy, 2};
}

bool AdvanceExactly(ExactOrbit& orbit, double cy, int stepCap)
{
    return Advance(orbit, cy, stepCap);
}

void X87EscapeCounts(std::span<const double> cx, double cy, std::span<std::uint8_t> counts)
{
    X87Counts(cx, cy, kStepCap, counts);
}

void X87StepCounts(std::span<const double> cx, double cy, int stepCap, std::span<StepCount> counts)
{
    X87Counts(cx, cy, stepCap, counts);
}

#endif

void SoftEscapeCounts(std::span<const double> cx, double cy, std::span<std::uint8_t> counts)
{
    for (std::size_t i = 0; i < cx.size(); ++i) {
        counts[i] = static_cast<std::uint8_t>(SoftEscapeCountAt(cx[i], cy));
    }
}

void SoftStepCounts(std::span<const double> cx, double cy, int stepCap, std::span<StepCount> counts)
{
    for (std::size_t i = 0; i < cx.size(); ++i) {
        counts[i] = static_cast<StepCount>(SoftEscapeCountAt(cx[i], cy, stepCap));
    }
}

void ExactEscapeCounts(std::span<const double> cx, double cy, std::span<std::uint8_t> counts)
{
#if BURNING_SHIP_HARDWARE_EXTENDED
    if (!kSoftExactPath) {
        X87EscapeCounts(cx, cy, counts);
        return;
    }
#endif
    SoftEscapeCounts(cx, cy, counts);
}

void ExactStepCounts(std::span<const double> cx, double cy, int stepCap,
                     std::span<StepCount> counts)
{
#if BURNING_SHIP_HARDWARE_EXTENDED
    if (!kSoftExactPath) {
#if BURNING_SHIP_AVX2_KERNEL
        // With AVX-512 the exact orbits run eight to a register; with AVX2 alone four lanes did
        // not outrun the x87 unit.
        if (CpuHasAvx512()) {
            Avx512ExactCounts(cx.data(), cx.size(), cy, stepCap, counts.data());
            return;
        }
#endif
        X87StepCounts(cx, cy, stepCap, counts);
        return;
    }
#endif
    SoftStepCounts(cx, cy, stepCap, counts);
}

} // namespace fractal
