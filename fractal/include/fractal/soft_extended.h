// SPDX-License-Identifier: MIT
// Numbers with a 64-bit significand, rounded to nearest with ties to even after every operation:
// the arithmetic of the x87 extended format under a 64-bit precision control, done in integers so
// that it needs no 80-bit type. The exponent is an int, wider than x87's 15 bits; no value that
// the picture forms from doubles by a few products and sums comes near either range's end.
#pragma once

#include <bit>
#include <cstdint>

namespace fractal {

class SoftExtended {
public:
    constexpr SoftExtended() = default; // +0

    // (negative ? -1 : 1) * significand * 2^exponent, exactly; a significand below 2^63 is shifted
    // up, and 0 gives a zero of that sign.
    static constexpr SoftExtended FromParts(bool negative, int exponent, std::uint64_t significand)
    {
        SoftExtended value;
        value.negative_ = negative;
        if (significand != 0) {
            const int shift = std::countl_zero(significand);
            value.significand_ = significand << shift;
            value.exponent_ = exponent - shift;
        }
        return value;
    }
    // Exact; value must be finite.
    [[nodiscard]] static SoftExtended FromDouble(double value);
    [[nodiscard]] static SoftExtended FromInt(int value);
    // Rounded to the nearest double, ties to even; below the normal range to a subnormal or zero,
    // beyond it to an infinity.
    [[nodiscard]] double ToDouble() const;

    [[nodiscard]] bool Negative() const { return negative_; }
    // Of the significand's lowest bit; 0 for a zero.
    [[nodiscard]] int Exponent() const { return exponent_; }
    // Top bit set, or 0 for a zero.
    [[nodiscard]] std::uint64_t Significand() const { return significand_; }

    [[nodiscard]] SoftExtended Abs() const { return FromParts(false, exponent_, significand_); }
    [[nodiscard]] SoftExtended Negated() const
    {
        return FromParts(!negative_, exponent_, significand_);
    }

    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return a + b.Negated(); }
    friend bool operator<(SoftExtended a, SoftExtended b);

private:
    bool negative_ = false;
    int exponent_ = 0;
    std::uint64_t significand_ = 0;
};

} // namespace fractal
