// SPDX-License-Identifier: MIT
// The AVX2 fast path: escape counts from double-precision orbits, four points to an AVX2 register,
// each count proved equal to the 80-bit one or handed over to the exact path.
#pragma once

#include "fractal/fast_path.h"
#include "fractal/step_cap.h"

#include <cstddef>
#include <cstdint>

namespace fractal {

// Whether this CPU and its system run AVX2 and FMA instructions.
[[nodiscard]] bool CpuHasAvx2Fma();

// counts[i] for the point (cx[i], cy), i < n: EscapeCountAt(cx[i], cy), or kHandedOver; returns
// how many are kHandedOver. Needs CpuHasAvx2Fma(); sets the SSE state it needs and gives back the
// caller's.
std::size_t Avx2EscapeCounts(const double* cx, std::size_t n, double cy, std::uint8_t* counts);

// The same under stepCap (kMinStepCap .. kMaxStepCap) in place of kStepCap, kHandedOverCount
// marking the points handed over.
std::size_t Avx2StepCounts(const double* cx, std::size_t n, double cy, int stepCap,
                           StepCount* counts);

// The same for the points that Avx2StepCounts hands over, whose orbits are long: one lane a point,
// a bound that stays small where the orbit contracts, and a loop of the double orbit proved to
// keep the point inside for ever.
std::size_t Avx2OrbitCounts(const double* cx, std::size_t n, double cy, int stepCap,
                            StepCount* counts);

} // namespace fractal
