// SPDX-License-Identifier: MIT
// The fast paths: escape counts from double-precision orbits, each count proved equal to the
// 80-bit one or handed over to the exact path. The portable one is written once in the compiler's
// vector types (SSE2 on x86, Advanced SIMD on AArch64); the AVX2 one (avx2_kernel.h) is the
// faster where the CPU has it.
#pragma once

#include "fractal/step_cap.h"

#include <cstddef>
#include <cstdint>

namespace fractal {

// What a fast path writes for a point whose count it cannot prove.
inline constexpr std::uint8_t kHandedOver = 0xFF;

// Whether this build has the portable fast path: everywhere but on x86 without SSE2, whose
// vector code would fall back to x87 arithmetic, which the bound does not describe.
#if (defined(__i386__) || defined(__x86_64__)) && !defined(__SSE2__)
inline constexpr bool kPortableFastPath = false;
#else
inline constexpr bool kPortableFastPath = true;
#endif

// counts[i] for the point (cx[i], cy), i < n: EscapeCountAt(cx[i], cy), or kHandedOver; returns
// how many are kHandedOver. Needs kPortableFastPath; sets the rounding state it needs (round to
// nearest, subnormals kept) and gives back the caller's.
std::size_t PortableEscapeCounts(const double* cx, std::size_t n, double cy, std::uint8_t* counts);

// The same under stepCap (kMinStepCap .. kMaxStepCap) in place of kStepCap, kHandedOverCount
// marking the points handed over.
std::size_t PortableStepCounts(const double* cx, std::size_t n, double cy, int stepCap,
                               StepCount* counts);

} // namespace fractal
