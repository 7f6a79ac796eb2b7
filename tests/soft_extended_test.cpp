// SPDX-License-Identifier: MIT
// Software extended arithmetic against the x87 unit, operation by operation and bit for bit.
#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"
#include "fractal/soft_burning_ship.h"
#include "fractal/soft_extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>

#if BURNING_SHIP_HARDWARE_EXTENDED

namespace {

using Extended = long double;

// Runs the same operation on a SoftExtended and on a long double holding the same bits, then
// breaks both results into Parts, so that a mismatch shows sign, exponent and significand.
// ToHardware carries the operands across by copying bytes, which rounds nothing, and the two
// PartsOf overloads bring the results back to one form. Because Parts compares the sign
// separately, -0 and +0 count as different, which == on the numbers would miss. The fixture
// supplies operands from a fixed seed, so a failing case comes back on the next run.
struct Parts {
    bool negative = false;
    int exponent = 0; // of the significand's lowest bit; 0 for a zero
    std::uint64_t significand = 0;
    bool operator==(const Parts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Parts& parts)
{
    // std::hex stays set on a stream, so std::dec goes back in before the exponent and whatever
    // the caller prints next.
    return out << (parts.negative ? "-" : "+") << "0x" << std::hex << parts.significand << std::dec
               << " * 2^" << parts.exponent;
}

// Matches the long double overload only if a zero reports exponent 0 here, as it does there.
Parts PartsOf(fractal::SoftExtended value)
{
    return {value.Negative(), value.Exponent(), value.Significand()};
}

// The x87 format: 64-bit significand with explicit leading bit, then sign and 15-bit exponent.
Parts PartsOf(Extended value)
{
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &value, sizeof significand);
    // Bytes 8 and 9 hold the sign and exponent; the padding after them has no defined content and
    // is never compared.
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&value) + 8,
                sizeof signAndExponent);
    const bool negative = (signAndExponent & 0x8000U) != 0;
    if (significand == 0) {
        // The sign of a zero is kept, but its exponent becomes 0 instead of the -16446 that the
        // formula below would give.
        return {negative, 0, 0};
    }
    // 16383 is the exponent bias, and 63 moves the exponent from the leading bit to the lowest:
    // 1.0 is stored as 16383 with significand 2^63 and comes out as 2^63 * 2^-63.
    return {negative, (signAndExponent & 0x7FFF) - 16383 - 63, significand};
}

Extended ToHardware(fractal::SoftExtended value)
{
    Extended result = 0.0L;
    // The reverse of the formula in PartsOf: exponent -63 gives 16383, that of 1.0. A zero needs
    // the stored exponent 0, and its sign still goes in below.
    const int biased = value.Significand() == 0 ? 0 : value.Exponent() + 63 + 16383;
    const auto signAndExponent = static_cast<std::uint16_t>((value.Negative() ? 0x8000U : 0U) |
                                                            static_cast<unsigned>(biased));
    const std::uint64_t significand = value.Significand();
    std::memcpy(&result, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<char*>(&result) + 8, &signAndExponent, sizeof signAndExponent);
    return result;
}

// Operands that make rounding work: random, sparse and dense significands, pairs close enough to
// cancel, and exponent gaps on both sides of 64 and 128 bits.
class Operands {
public:
    // The exponent is drawn from exponentLow to exponentHigh, both included, and needs exponentLow
    // <= exponentHigh. The leading bit is always set, so the result is normalised and never zero.
    fractal::SoftExtended Next(int exponentLow, int exponentHigh)
    {
        std::uint64_t significand = random_() | std::uint64_t{1} << 63U;
        switch (random_() % 4) {
        case 0:
            // Sparse: shifting right by 60 keeps four random bits, and shifting left by 20 leaves
            // them above 20 zeros. The leading bit may be lost on the way and is put back.
            significand = (significand >> (random_() % 64)) << (random_() % 64) | std::uint64_t{1}
                                                                                      << 63U;
            break;
        case 1:
            // Dense: sets the low 64 - n bits, so n = 60 fills the last four and n = 0 all of
            // them. Rounding up such a run sends a carry through it.
            significand |= ~std::uint64_t{0} >> (random_() % 64);
            break;
        default:
            break;
        }
        // The + 1 makes exponentHigh reachable and keeps the modulus at 1 when both bounds are
        // equal.
        const auto exponent =
            exponentLow + static_cast<int>(random_() % static_cast<std::uint64_t>(exponentHigh -
                                                                                  exponentLow + 1));
        return fractal::SoftExtended::FromParts((random_() & 1U) != 0, exponent, significand);
    }

    std::pair<fractal::SoftExtended, fractal::SoftExtended> NextPair()
    {
        const fractal::SoftExtended a = Next(-100, 100);
        switch (random_() % 3) {
        case 0: // near a: the difference cancels most bits
            // Only the low 16 bits can change, so the top 48 agree. With equal signs a - b
            // cancels, with opposite signs a + b does; an XOR with 0 gives an exact zero.
            return {a, fractal::SoftExtended::FromParts((random_() & 1U) != 0, a.Exponent(),
                                                        a.Significand() ^ (random_() & 0xFFFFU))};
        case 1: { // a gap around 64 or 128 bits
            // Gaps run from 0 to 139, so the second operand can overlap the first, touch only its
            // rounding, or lie wholly below it.
            const int gap = static_cast<int>(random_() % 140);
            return {a, Next(a.Exponent() - gap, a.Exponent() - gap)};
        }
        default:
            return {a, Next(-100, 100)};
        }
    }

private:
    // A fixed seed, and a new generator for each test, since the fixture is built anew: the
    // operands do not depend on which tests ran before.
    std::mt19937_64 random_{20261222};
};

class SoftExtendedTest : public ::testing::Test {
protected:
    // Never used by name: it has to be alive while the test body does its long double arithmetic.
    fractal::ExtendedPrecision precision_;
    Operands operands_;
};

TEST_F(SoftExtendedTest, DoublesAndIntsConvertExactly)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        // Random bit patterns reach both signs and the whole exponent range, subnormals included;
        // infinities and NaNs are skipped.
        const auto value = std::bit_cast<double>(random());
        if (std::isfinite(value)) {
            ASSERT_EQ(PartsOf(fractal::SoftExtended::FromDouble(value)), PartsOf(Extended{value}))
                << value;
        }
    }
    // Both zeros, the smallest and largest subnormal, the smallest normal and the largest double.
    for (const double value :
         {0.0, -0.0, 0x1p-1074, 0x1p-1022 - 0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp1023}) {
        EXPECT_EQ(PartsOf(fractal::SoftExtended::FromDouble(value)), PartsOf(Extended{value}))
            << value;
    }
    // INT_MIN is here because its magnitude, 2^31, does not fit in an int.
    for (const int value : {0, 1, -1, 2, 1000, INT_MAX, INT_MIN, INT_MIN + 1}) {
        EXPECT_EQ(PartsOf(fractal::SoftExtended::FromInt(value)),
                  PartsOf(static_cast<Extended>(value)))
            << value;
    }
}

TEST_F(SoftExtendedTest, ProductsSumsAndDifferencesRoundAsX87)
{
    for (int i = 0; i < 300000; ++i) {
        const auto [a, b] = operands_.NextPair();
        const Extended x = ToHardware(a);
        const Extended y = ToHardware(b);
        // Exponents lie between -239 and 100, so no product comes near overflow or underflow, and
        // only rounding is tested here.
        ASSERT_EQ(PartsOf(a * b), PartsOf(x * y)) << PartsOf(a) << " * " << PartsOf(b);
        ASSERT_EQ(PartsOf(a + b), PartsOf(x + y)) << PartsOf(a) << " + " << PartsOf(b);
        ASSERT_EQ(PartsOf(a - b), PartsOf(x - y)) << PartsOf(a) << " - " << PartsOf(b);
        ASSERT_EQ(a < b, x < y) << PartsOf(a) << " < " << PartsOf(b);
    }
}

// Results exactly halfway between two 64-bit significands, and a hair to either side.
TEST_F(SoftExtendedTest, HalfwayResultsGoToEven)
{
    const std::uint64_t top = std::uint64_t{1} << 63U;
    // Even and odd last bits, so that ties have to go down as well as up.
    for (const std::uint64_t low :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}}) {
        const fractal::SoftExtended a = fractal::SoftExtended::FromParts(false, 0, top + low);
        // Half a unit of a's last bit. For low = 0 the sum 2^63 + 0.5 goes down to 2^63; for low =
        // 1, 2^63 + 1.5 goes up to 2^63 + 2.
        const fractal::SoftExtended half = fractal::SoftExtended::FromParts(false, -1, 1);
        for (const fractal::SoftExtended b :
             {half, half - fractal::SoftExtended::FromParts(false, -70, 1),
              half + fractal::SoftExtended::FromParts(false, -70, 1)}) {
            EXPECT_EQ(PartsOf(a + b), PartsOf(ToHardware(a) + ToHardware(b)))
                << PartsOf(a) << " + " << PartsOf(b);
            // For low = 0, 2^63 - 0.5 is exact, since numbers below 2^63 are spaced half as far
            // apart. For low = 1, 2^63 + 0.5 is a tie and goes to 2^63.
            EXPECT_EQ(PartsOf(a - b), PartsOf(ToHardware(a) - ToHardware(b)))
                << PartsOf(a) << " - " << PartsOf(b);
        }
    }
    // (2^32 + 1)² = 2^64 + 2^33 + 1 and its neighbours need 65 bits.
    for (const std::uint64_t factor : {(std::uint64_t{1} << 32U) + 1, (std::uint64_t{1} << 32U) + 3,
                                       std::uint64_t{0xFFFFFFFFU}}) {
        const fractal::SoftExtended a = fractal::SoftExtended::FromParts(false, 0, factor);
        // Above 2^64 the spacing is 2, so 2^64 + 2^33 + 1 is a tie and goes to 2^64 + 2^33, whose
        // last kept bit is even.
        EXPECT_EQ(PartsOf(a * a), PartsOf(ToHardware(a) * ToHardware(a))) << factor;
    }
}

// Significands whose last 11 bits put them on, just below or just above a double midpoint, across
// the normal range and into the subnormals and the overflow.
TEST_F(SoftExtendedTest, RoundingToDoubleIsTheX87s)
{
    // A double keeps 53 of the 64 bits. Of the 11 dropped, 0x400 is exactly half, 0x3FF and 0x401
    // are its neighbours, and 0 needs no rounding.
    const std::uint64_t tails[] = {0x000, 0x001, 0x3FF, 0x400, 0x401, 0x7FF};
    // The value is at least 2^(exponent + 63): -1140 starts below half the smallest subnormal,
    // which rounds to zero, and from 961 on everything is past the largest double.
    for (int exponent = -1140; exponent <= 970; ++exponent) {
        for (const std::uint64_t tail : tails) {
            // The first head ends in an even kept bit, so its tie goes down. The second has all 53
            // kept bits set, so rounding up carries into the next power of two.
            for (const std::uint64_t head :
                 {std::uint64_t{0x8000000000000000U}, std::uint64_t{0xFFFFFFFFFFFFF800U},
                  std::uint64_t{0xA5A5A5A5A5A5A000U}}) {
                // Odd exponents take the minus sign, so zeros and infinities turn up with both
                // signs. The test is != 0 because % gives -1 for a negative odd number.
                const fractal::SoftExtended value =
                    fractal::SoftExtended::FromParts(exponent % 2 != 0, exponent, head | tail);
                const double expected = static_cast<double>(ToHardware(value));
                // Compared as bits, so that -0.0 does not pass for 0.0.
                ASSERT_EQ(std::bit_cast<std::uint64_t>(value.ToDouble()),
                          std::bit_cast<std::uint64_t>(expected))
                    << PartsOf(value);
            }
        }
    }
    for (int i = 0; i < 100000; ++i) {
        const fractal::SoftExtended value = operands_.Next(-1150, 1000);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(value.ToDouble()),
                  std::bit_cast<std::uint64_t>(static_cast<double>(ToHardware(value))))
            << PartsOf(value);
    }
}

// Under round to nearest, 5 - 5 is +0, -0 + -0 stays -0, and -0 + +0 is +0.
TEST_F(SoftExtendedTest, SignedZerosFollowRoundToNearest)
{
    const fractal::SoftExtended five = fractal::SoftExtended::FromInt(5);
    const fractal::SoftExtended minusZero = fractal::SoftExtended::FromDouble(-0.0);
    const fractal::SoftExtended plusZero = fractal::SoftExtended::FromDouble(0.0);
    EXPECT_EQ(PartsOf(five - five), PartsOf(Extended{5} - Extended{5}));
    EXPECT_EQ(PartsOf(minusZero + minusZero), PartsOf(-0.0L + -0.0L));
    EXPECT_EQ(PartsOf(minusZero + plusZero), PartsOf(-0.0L + 0.0L));
    EXPECT_EQ(PartsOf(minusZero * five), PartsOf(-0.0L * 5.0L));
    // Goes through -5, so the final zero comes from a cancellation and is positive.
    EXPECT_EQ(PartsOf(minusZero - five + five), PartsOf(-0.0L - 5.0L + 5.0L));
    // The two zeros are equal, so an ordering that looked at the sign first would fail here.
    EXPECT_FALSE(minusZero < plusZero);
    EXPECT_FALSE(plusZero < minusZero);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(minusZero.ToDouble()),
              std::bit_cast<std::uint64_t>(-0.0));
}

TEST(SoftBurningShip, PlaneCoordinatesAreTheX87Ones)
{
    // This test has no fixture, so it holds its own for as long as PlaneX and PlaneY are called.
    const fractal::ExtendedPrecision precision;
    for (int i = -100000; i <= 100000; ++i) {
        ASSERT_EQ(fractal::SoftPlaneX(i), fractal::PlaneX(i)) << i;
        ASSERT_EQ(fractal::SoftPlaneY(i), fractal::PlaneY(i)) << i;
    }
    // The ends of int, where negating or offsetting the index in int arithmetic could overflow.
    for (const int i : {INT_MIN, INT_MIN + 1, INT_MAX}) {
        EXPECT_EQ(fractal::SoftPlaneX(i), fractal::PlaneX(i)) << i;
        EXPECT_EQ(fractal::SoftPlaneY(i), fractal::PlaneY(i)) << i;
    }
}

} // namespace

#endif
