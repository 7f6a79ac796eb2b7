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

// For tests: eight orbits' stored z and c, a lane each.
struct ProvedStepLanes {
    double zx[8];
    double zy[8];
    double cx[8];
    double cy[8];
};

// For tests: one step of each lane as the exact path's lanes take it, before the x87 unit is
// asked: bit i set where lane i's step is proved the 80-bit one, zx[i] and zy[i] (eight each) the
// z it takes. Needs CpuHasAvx512().
[[nodiscard]] unsigned Avx512ProvedSteps(const ProvedStepLanes& from, double* zx, double* zy);

} // namespace fractal
