// SPDX-License-Identifier: MIT
// Escape counts under any step cap from 1 to 2^20: the button's 30 steps (burning_ship.h) are the
// case whose counts fit a byte. Every function here computes in 80-bit extended arithmetic and
// must run under ExtendedPrecision.
#pragma once

#include <cstdint>

namespace fractal {

inline constexpr int kMinStepCap = 1;
inline constexpr int kMaxStepCap = 1 << 20;

// A count under any cap.
using StepCount = std::uint32_t;

// What a fast path writes for a point whose count it cannot prove, beyond every cap.
inline constexpr StepCount kHandedOverCount = 0xFFFFFFFFU;

// The number of steps, at most stepCap (kMinStepCap .. kMaxStepCap), after which the orbit of c
// reaches a squared magnitude of 16: EscapeCountAt(cx, cy) with stepCap in place of kStepCap.
[[nodiscard]] int EscapeCountAt(double cx, double cy, int stepCap);

// The same in software extended arithmetic.
[[nodiscard]] int SoftEscapeCountAt(double cx, double cy, int stepCap);

} // namespace fractal
