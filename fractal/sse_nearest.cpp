// SPDX-License-Identifier: MIT
#include "sse_nearest.h"

#include <xmmintrin.h>

namespace fractal {

// Holds SSE at nearest rounding during its lifetime, then restores the caller's state.
SseNearest::SseNearest() : saved_(_mm_getcsr())
{
    _mm_setcsr(0x1F80U);
}

SseNearest::~SseNearest()
{
    _mm_setcsr(saved_);
}

} // namespace fractal
