// SPDX-License-Identifier: MIT
// The SSE rounding state the AVX2 paths compute in. Included only by the files compiled with
// -mavx2 -mfma (avx2_kernel.cpp, avx2_orbit_kernel.cpp): its inline functions are then shared
// among those alone, so the linker cannot hand an AVX copy of them to a file for any CPU.
#pragma once

#include <immintrin.h>

namespace fractal {

// The 80-bit rounding mode's counterpart: round to nearest, no flush to zero, exceptions masked,
// flags clear. The caller's state, flags included, comes back at the end.
class SseNearest {
public:
    SseNearest() : saved_(_mm_getcsr()) { _mm_setcsr(0x1F80U); }
    ~SseNearest() { _mm_setcsr(saved_); }
    SseNearest(const SseNearest&) = delete;
    SseNearest& operator=(const SseNearest&) = delete;
    SseNearest(SseNearest&&) = delete;
    SseNearest& operator=(SseNearest&&) = delete;

private:
    unsigned saved_;
};

} // namespace fractal
