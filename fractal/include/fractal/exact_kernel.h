// SPDX-License-Identifier: MIT
// Escape counts computed operation for operation as the picture defines them: the exact path.
#pragma once

#include "fractal/extended_precision.h"
#include "fractal/step_cap.h"

#include <cstdint>
#include <span>

namespace fractal {

// The exact path in software extended arithmetic: where there is no 80-bit type, or where the
// build asks for it (BURNING_SHIP_SOFT_EXTENDED).
#if !BURNING_SHIP_HARDWARE_EXTENDED ||                                                             \
    (defined(BURNING_SHIP_SOFT_EXTENDED) && BURNING_SHIP_SOFT_EXTENDED)
inline constexpr bool kSoftExactPath = true;
#else
inline constexpr bool kSoftExactPath = false;
#endif

// counts[i] = EscapeCountAt(cx[i], cy) for every i, by the exact path this build uses; sets the
// precision it needs.
void ExactEscapeCounts(std::span<const double> cx, double cy, std::span<std::uint8_t> counts);
// The same under stepCap (kMinStepCap .. kMaxStepCap) in place of kStepCap, on AVX-512 lanes
// where the CPU has them (avx512_kernel.h); and so for the two below.
void ExactStepCounts(std::span<const double> cx, double cy, int stepCap,
                     std::span<StepCount> counts);

#if BURNING_SHIP_HARDWARE_EXTENDED
// On the x87 unit, four orbits in flight so that it is not waiting on one dependency chain.
void X87EscapeCounts(std::span<const double> cx, double cy, std::span<std::uint8_t> counts);
void X87StepCounts(std::span<const double> cx, double cy, int stepCap, std::span<StepCount> counts);
#endif

// In software extended arithmetic, one point after another.
void SoftEscapeCounts(std::span<const double> cx, double cy, std::span<std::uint8_t> counts);
void SoftStepCounts(std::span<const double> cx, double cy, int stepCap,
                    std::span<StepCount> counts);

} // namespace fractal
