// SPDX-License-Identifier: MIT
#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

// The guard sets the x87 unit; without one there is no mode to depend on.
#if BURNING_SHIP_HARDWARE_EXTENDED

namespace {

// 53-bit significand, round toward zero, all exceptions masked: a state a 32-bit Windows process
// or a library may leave behind.
constexpr std::uint16_t kDoubleTowardZero = 0x0E7F;

// A fingerprint of the plane coordinates of the grid, whose last bits a wrong mode changes.
std::uint64_t Fingerprint()
{
    std::uint64_t hash = 1469598103934665603U;
    for (int i = -2000; i <= 2000; ++i) {
        for (const double value : {fractal::PlaneX(i), fractal::PlaneY(i)}) {
            hash = (hash ^ std::bit_cast<std::uint64_t>(value)) * std::uint64_t{1099511628211U};
        }
    }
    return hash;
}

std::uint64_t GuardedFingerprint()
{
    const fractal::ExtendedPrecision precision;
    return Fingerprint();
}

class ExtendedPrecisionTest : public ::testing::Test {
protected:
    ExtendedPrecisionTest() : saved_(fractal::ExtendedPrecision::ControlWord()) {}
    ~ExtendedPrecisionTest() override { fractal::ExtendedPrecision::SetControlWord(saved_); }

    std::uint16_t saved_;
};

TEST_F(ExtendedPrecisionTest, PictureDoesNotDependOnTheModeItFinds)
{
    const std::uint64_t expected = GuardedFingerprint();
    fractal::ExtendedPrecision::SetControlWord(kDoubleTowardZero);
    ASSERT_NE(Fingerprint(), expected) << "the mode should matter without the guard";
    EXPECT_EQ(GuardedFingerprint(), expected);
}

TEST_F(ExtendedPrecisionTest, GivesBackTheControlWordItFound)
{
    fractal::ExtendedPrecision::SetControlWord(kDoubleTowardZero);
    {
        const fractal::ExtendedPrecision precision;
        EXPECT_EQ(fractal::ExtendedPrecision::ControlWord(), 0x037F);
    }
    EXPECT_EQ(fractal::ExtendedPrecision::ControlWord(), kDoubleTowardZero);
}

} // namespace

namespace {

// A caller that traps on inexact results must not inherit the flags the drawing raised.
TEST_F(ExtendedPrecisionTest, LeavesNoPendingExceptionToTheCaller)
{
    asm volatile("fnclex");
    fractal::ExtendedPrecision::SetControlWord(0x037F & ~0x0020); // precision exception unmasked
    static_cast<void>(GuardedFingerprint());
    volatile long double one = 1.0L;
    volatile long double sum = one + one; // exact: traps only on a pending flag
    EXPECT_EQ(sum, 2.0L);
}

} // namespace

#endif
