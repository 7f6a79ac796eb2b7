// SPDX-License-Identifier: MIT
// The SSE rounding state the vector paths compute in. Its constructor and destructor are out of
// line, compiled for any x86 CPU in sse_nearest.cpp, so that the files compiled for AVX2 or
// AVX-512 share them without the linker picking one file's copy for another.
#pragma once

namespace fractal {

// The 80-bit rounding mode's counterpart: round to nearest, no flush to zero, exceptions masked,
// flags clear. The caller's state, flags included, comes back at the end.
class SseNearest {
public:
    SseNearest();
    ~SseNearest();
    SseNearest(const SseNearest&) = delete;
    SseNearest& operator=(const SseNearest&) = delete;
    SseNearest(SseNearest&&) = delete;
    SseNearest& operator=(SseNearest&&) = delete;

private:
    unsigned saved_;
};

} // namespace fractal
