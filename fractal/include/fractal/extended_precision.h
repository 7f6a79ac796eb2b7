// SPDX-License-Identifier: MIT
// The picture is defined in 80-bit extended arithmetic: a 64-bit significand, round to nearest.
// The x87 unit may have been left in another mode (32-bit Windows processes often start with a
// 53-bit significand), so the drawing sets the mode itself for as long as this guard lives and
// then gives back the state it found, flags included.
#pragma once

#include <cstdint>
#include <limits>

namespace fractal {

// Whether long double is the x87 80-bit type. Where it is not (AArch64, or long double as double),
// the picture is computed in software extended arithmetic and the guard has nothing to set.
#if (defined(__i386__) || defined(__x86_64__)) && defined(__LDBL_MANT_DIG__) &&                    \
    __LDBL_MANT_DIG__ == 64
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): chooses code in #if, where constexpr cannot
#define BURNING_SHIP_HARDWARE_EXTENDED 1
static_assert(std::numeric_limits<long double>::digits == 64,
              "the x87 path needs long double to be the 80-bit extended type");
#else
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define BURNING_SHIP_HARDWARE_EXTENDED 0
#endif

class ExtendedPrecision {
public:
    ExtendedPrecision();
    ~ExtendedPrecision();
    ExtendedPrecision(const ExtendedPrecision&) = delete;
    ExtendedPrecision& operator=(const ExtendedPrecision&) = delete;
    ExtendedPrecision(ExtendedPrecision&&) = delete;
    ExtendedPrecision& operator=(ExtendedPrecision&&) = delete;

    // The x87 control word, for tests of the guard.
    [[nodiscard]] static std::uint16_t ControlWord();
    static void SetControlWord(std::uint16_t control);

private:
    std::uint16_t savedControl_;
    std::uint16_t savedStatus_;
};

} // namespace fractal
