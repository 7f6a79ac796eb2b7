// SPDX-License-Identifier: MIT
// A view's numbers as decimal text, both ways exact: a decimal is read to the nearest view number
// (64-bit significand, ties to even) by integer arithmetic alone, the same on every build, and a
// view number is written as the shortest decimal that reads back to it.
#pragma once

#include "fractal/view.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace pngfile {

// Text that is no view number; what() says why, without the text itself.
class ViewTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The magnitudes a view number may have, besides 0: from the smallest normal extended value up to
// below 2^1024, past which no double holds a point of the plane. Within them every operation of
// the picture is finite and normal on every build.
inline constexpr int kLeastViewExponent = -16382; // the top bit's, 2^-16382 being the least
inline constexpr int kMostViewExponent = 1023;    // the top bit's, 2^1024 being too large

// [+-]digits[.digits][(e|E)[+-]digits], at least one digit before the exponent, at most
// kMostDigits significant ones. Throws ViewTextError.
inline constexpr std::size_t kMostDigits = 20000;
[[nodiscard]] fractal::ViewNumber ReadViewNumber(std::string_view text);

// The shortest decimal (at most 21 significant digits) that ReadViewNumber reads back to value,
// positional from 1e-6 to below 1e21, else with an exponent: "0.005", "-1.76", "1e-12". Value
// must be finite.
[[nodiscard]] std::string ViewNumberText(fractal::ViewNumber value);

} // namespace pngfile
