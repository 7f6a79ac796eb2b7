// SPDX-License-Identifier: MIT
#include "fractal/soft_extended.h"

#include <utility>

namespace fractal {

namespace {

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;

// An unsigned 128-bit integer.
struct Wide {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

// The exact product, from four 32-bit partial products.
Wide MultiplyWide(std::uint64_t a, std::uint64_t b)
{
    constexpr std::uint64_t kHalf = 0xFFFFFFFFU;
    const std::uint64_t lowLow = (a & kHalf) * (b & kHalf);
    const std::uint64_t lowHigh = (a & kHalf) * (b >> 32U);
    const std::uint64_t highLow = (a >> 32U) * (b & kHalf);
    const std::uint64_t highHigh = (a >> 32U) * (b >> 32U);
    const std::uint64_t middle = (lowLow >> 32U) + (lowHigh & kHalf) + (highLow & kHalf);
    return {highHigh + (lowHigh >> 32U) + (highLow >> 32U) + (middle >> 32U),
            (middle << 32U) | (lowLow & kHalf)};
}

// w >> n with every bit shifted out ORed into the lowest bit kept. The rounding that follows then
// sees the exact value's side of every halfway point: at least two bits lie between that lowest
// bit and the rounding position, and the exact value and the jammed one lie strictly inside the
// same pair of lowest-bit steps.
Wide ShiftRightSticky(Wide w, int n)
{
    if (n <= 0) {
        return w;
    }
    std::uint64_t lost = 0;
    if (n >= 128) {
        lost = w.high | w.low;
        w = {};
    } else if (n >= 64) {
        const auto m = static_cast<unsigned>(n - 64);
        lost = w.low | (m == 0 ? 0 : w.high << (64U - m));
        w = {0, w.high >> m};
    } else {
        const auto m = static_cast<unsigned>(n);
        lost = w.low << (64U - m);
        w = {w.high >> m, (w.low >> m) | (w.high << (64U - m))};
    }
    w.low |= lost != 0 ? 1U : 0U;
    return w;
}

Wide ShiftLeft(Wide w, unsigned n)
{
    if (n == 0) {
        return w;
    }
    if (n >= 64) {
        return {w.low << (n - 64U), 0};
    }
    return {(w.high << n) | (w.low >> (64U - n)), w.low << n};
}

// w * 2^exponent rounded to 64 significant bits, to nearest, ties to even.
SoftExtended RoundWide(bool negative, int exponent, Wide w)
{
    if (w.high == 0 && w.low == 0) {
        return SoftExtended::FromParts(negative, 0, 0);
    }
    const int shift = w.high != 0 ? std::countl_zero(w.high) : 64 + std::countl_zero(w.low);
    w = ShiftLeft(w, static_cast<unsigned>(shift));
    exponent += 64 - shift;
    std::uint64_t significand = w.high;
    const bool half = (w.low & kTopBit) != 0;
    const bool beyondHalf = (w.low << 1U) != 0;
    if (half && (beyondHalf || (significand & 1U) != 0)) {
        ++significand;
        if (significand == 0) {
            significand = kTopBit;
            ++exponent;
        }
    }
    return SoftExtended::FromParts(negative, exponent, significand);
}

bool MagnitudeBelow(SoftExtended a, SoftExtended b)
{
    if (a.Significand() == 0 || b.Significand() == 0) {
        return b.Significand() != 0;
    }
    return a.Exponent() < b.Exponent() ||
           (a.Exponent() == b.Exponent() && a.Significand() < b.Significand());
}

// The rounded sum of a 64-bit significand at the top of 128 bits and an aligned addend.
SoftExtended AddMagnitudes(bool negative, int exponent, std::uint64_t larger, Wide aligned)
{
    Wide sum{larger + aligned.high, aligned.low};
    if (sum.high < larger) {
        sum = ShiftRightSticky(sum, 1);
        sum.high |= kTopBit;
        ++exponent;
    }
    return RoundWide(negative, exponent, sum);
}

// The rounded difference; an exact zero is +0, as round to nearest gives it.
SoftExtended SubtractMagnitudes(bool negative, int exponent, std::uint64_t larger, Wide aligned)
{
    const Wide difference{larger - aligned.high - (aligned.low != 0 ? 1U : 0U), 0 - aligned.low};
    if (difference.high == 0 && difference.low == 0) {
        return {};
    }
    return RoundWide(negative, exponent, difference);
}

} // namespace

SoftExtended SoftExtended::FromDouble(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits & kTopBit) != 0;
    const auto field = static_cast<int>((bits >> 52U) & 0x7FFU);
    if (field == 0) {
        return FromParts(negative, -1074, bits & kFraction); // zero or subnormal
    }
    return FromParts(negative, field - 1075, (bits & kFraction) | (kFraction + 1));
}

SoftExtended SoftExtended::FromInt(int value)
{
    auto magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        magnitude = ~magnitude + 1;
    }
    return FromParts(value < 0, 0, magnitude);
}

double SoftExtended::ToDouble() const
{
    const std::uint64_t sign = negative_ ? kTopBit : 0;
    const int top = exponent_ + 63; // the exponent of the leading bit
    // 11 bits go in the normal range; below it the grid stays at 2^-1074, so more go.
    const int drop = top >= -1022 ? 11 : 11 + (-1022 - top);
    if (significand_ == 0 || drop > 64) {
        return std::bit_cast<double>(sign); // zero, or less than half the smallest subnormal
    }
    const auto shift = static_cast<unsigned>(drop);
    std::uint64_t kept = shift == 64 ? 0 : significand_ >> shift;
    const std::uint64_t rest =
        shift == 64 ? significand_ : significand_ & ((kTopBit >> (63U - shift)) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1U) != 0)) {
        ++kept;
    }
    if (top < -1022) {
        return std::bit_cast<double>(sign | kept); // a carry into bit 52 gives the smallest normal
    }
    // kept lies in [2^52, 2^53]; 2^53 moves up a binade, and the field's carry does just that.
    const int exponentField = top + 1022;
    const auto biased = static_cast<std::uint64_t>(exponentField);
    if (biased + (kept >> 52U) >= 2047) {
        return std::bit_cast<double>(sign | (std::uint64_t{2047} << 52U)); // infinity
    }
    return std::bit_cast<double>(sign | ((biased << 52U) + kept));
}

SoftExtended operator*(SoftExtended a, SoftExtended b)
{
    return RoundWide(a.negative_ != b.negative_, a.exponent_ + b.exponent_,
                     MultiplyWide(a.significand_, b.significand_));
}

SoftExtended operator+(SoftExtended a, SoftExtended b)
{
    if (b.significand_ == 0) {
        return a.significand_ == 0 ? SoftExtended::FromParts(a.negative_ && b.negative_, 0, 0) : a;
    }
    if (a.significand_ == 0) {
        return b;
    }
    if (MagnitudeBelow(a, b)) {
        std::swap(a, b);
    }
    const Wide aligned = ShiftRightSticky({b.significand_, 0}, a.exponent_ - b.exponent_);
    const int exponent = a.exponent_ - 64;
    return a.negative_ == b.negative_
               ? AddMagnitudes(a.negative_, exponent, a.significand_, aligned)
               : SubtractMagnitudes(a.negative_, exponent, a.significand_, aligned);
}

bool operator<(SoftExtended a, SoftExtended b)
{
    if (a.significand_ == 0 && b.significand_ == 0) {
        return false;
    }
    const bool aNegative = a.negative_ && a.significand_ != 0;
    const bool bNegative = b.negative_ && b.significand_ != 0;
    if (aNegative != bNegative) {
        return aNegative;
    }
    return aNegative ? MagnitudeBelow(b, a) : MagnitudeBelow(a, b);
}

} // namespace fractal
