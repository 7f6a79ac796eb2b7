// SPDX-License-Identifier: MIT
// The exact path in AVX-512 lanes: exact orbits eight to a register.
#pragma once

#include "fractal/step_cap.h"

#include <cstddef>

namespace fractal {

// Whether this CPU and its system run AVX-512 (the foundation instructions).
[[nodiscard]] bool CpuHasAvx512();

// counts[i] = EscapeCountAt(cx[i], cy, stepCap) for i < n, each step of each orbit the 80-bit one,
// proved in the lanes or made on the x87 unit. Needs CpuHasAvx512(); sets the x87 and SSE states
// it needs and gives back the caller's.
void Avx512ExactCounts(const double* cx, std::size_t n, double cy, int stepCap, StepCount* counts);

} // namespace fractal
