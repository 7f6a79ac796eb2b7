// SPDX-License-Identifier: MIT
// Compiled with -mavx512f; run only where CpuHasAvx512() says so. Exact orbits eight to an
// AVX-512 register (exact_lanes.h has why each step is the 80-bit one). Its inline functions are
// templates of its own vector type, so the linker cannot hand an AVX-512 copy of one to another
// file.
#include "exact_lanes.h"
#include "fractal/avx512_kernel.h"
#include "sse_nearest.h"

#include <immintrin.h>

namespace fractal {

namespace {

struct Avx512 {
    static constexpr int kLanes = 8;
    using Vector = __m512d;
    using Mask = __mmask8;

    static __m512i Bits64(Vector v) { return _mm512_castpd_si512(v); }
    static Vector FromBits(__m512i v) { return _mm512_castsi512_pd(v); }

    static Vector Load(const double* from) { return _mm512_loadu_pd(from); }
    static void Store(double* to, Vector v) { _mm512_storeu_pd(to, v); }
    static Vector Broadcast(double value) { return _mm512_set1_pd(value); }
    static Vector Add(Vector a, Vector b) { return _mm512_add_pd(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm512_sub_pd(a, b); }
    static Vector Mul(Vector a, Vector b) { return _mm512_mul_pd(a, b); }
    // maskz_ forms: the plain ones start from an undefined vector, which gcc 12 warns of.
    static Vector Min(Vector a, Vector b) { return _mm512_maskz_min_pd(0xFF, a, b); }
    static Vector Max(Vector a, Vector b) { return _mm512_maskz_max_pd(0xFF, a, b); }
    // RZ(a + b), whatever the rounding mode.
    static Vector AddTowardZero(Vector a, Vector b)
    {
        return _mm512_maskz_add_round_pd(0xFF, a, b, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    static Vector MulAdd(Vector a, Vector b, Vector c) { return _mm512_fmadd_pd(a, b, c); }
    static Vector MulSub(Vector a, Vector b, Vector c) { return _mm512_fmsub_pd(a, b, c); }
    static Vector Abs(Vector v) { return _mm512_abs_pd(v); }
    static Vector Negate(Vector v)
    {
        return FromBits(_mm512_xor_si512(Bits64(v), Bits64(_mm512_set1_pd(-0.0))));
    }
    // v with its sign flipped where s is negative.
    static Vector SignOf(Vector v, Vector s)
    {
        return FromBits(
            _mm512_xor_si512(Bits64(v), _mm512_and_si512(Bits64(s), Bits64(_mm512_set1_pd(-0.0)))));
    }
    // The power of two of v's binade, for a normal v.
    static Vector ExponentOf(Vector v)
    {
        return FromBits(_mm512_and_si512(Bits64(v), _mm512_set1_epi64(0x7FF0000000000000LL)));
    }
    // s + err = a + b exactly.
    static Vector TwoSum(Vector a, Vector b, Vector& err)
    {
        const Vector s = _mm512_add_pd(a, b);
        const Vector bb = _mm512_sub_pd(s, a);
        err = _mm512_add_pd(_mm512_sub_pd(a, _mm512_sub_pd(s, bb)), _mm512_sub_pd(b, bb));
        return s;
    }
    static Mask Less(Vector a, Vector b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static Mask NotLess(Vector a, Vector b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    static Mask Equal(Vector a, Vector b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
    static Mask Both(Mask a, Mask b) { return static_cast<Mask>(a & b); }
    static Mask None() { return 0; }
    static Mask All() { return 0xFF; }
    static Mask Either(Mask a, Mask b) { return static_cast<Mask>(a | b); }
    static Mask Without(Mask a, Mask b) { return static_cast<Mask>(a & ~b); }
    static unsigned Bits(Mask m) { return m; }
    static Vector Select(Mask m, Vector a, Vector b) { return _mm512_mask_blend_pd(m, b, a); }
};

// Three groups in flight measured as fast as four, with fewer lanes idle at a row's end.
constexpr int kGroups = 3;

} // namespace

void Avx512ExactCounts(const double* cx, std::size_t n, double cy, int stepCap, StepCount* counts)
{
    const ExtendedPrecision precision;
    const SseNearest nearest;
    exact_lanes::Counts<Avx512, kGroups>({cx, n, cy, stepCap, counts, 0});
}

unsigned Avx512ProvedSteps(const ProvedStepLanes& from, double* zx, double* zy)
{
    const SseNearest nearest;
    const auto cy = Avx512::Load(from.cy);
    const auto cx = Avx512::Load(from.cx);
    const exact_lanes::Step<Avx512> step = exact_lanes::StepOf<Avx512>(
        Avx512::Load(from.zx), Avx512::Load(from.zy), cx, cy, exact_lanes::ReachOf<Avx512>(cx),
        exact_lanes::ReachOf<Avx512>(cy));
    Avx512::Store(zx, step.x);
    Avx512::Store(zy, step.y);
    return Avx512::Bits(step.proved);
}

} // namespace fractal
