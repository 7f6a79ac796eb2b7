// SPDX-License-Identifier: MIT
// Decimal to binary and back with natural numbers of any size: a decimal d * 10^k is the ratio
// of two naturals, whose quotient scaled to 65 bits and remainder give the significand, its
// rounding bit and whether anything lies below it. No floating-point operation is involved.
#include "pngfile/view_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace pngfile {

namespace {

// Base 2^32 limbs, least significant first, no zero limb at the top.
class Natural {
public:
    // Zero is the value without limbs.
    Natural() = default;
    explicit Natural(std::uint64_t value)
    {
        // Gives two limbs at most. 2^32 becomes the limbs 0 and 1: a zero limb below the top one
        // stays.
        for (; value != 0; value >>= 32U) {
            limbs_.push_back(static_cast<std::uint32_t>(value));
        }
    }

    [[nodiscard]] bool IsZero() const { return limbs_.empty(); }

    // this = this * factor + addend.
    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend)
    {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : limbs_) {
            // Cannot overflow: with limb, factor and carry all at 2^32 - 1, the sum is (2^32 - 1)
            // * 2^32, still below 2^64.
            const std::uint64_t product = (std::uint64_t{limb} * factor) + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32U;
        }
        // On zero the loop has nothing to do and the addend becomes the first limb, which is how
        // NaturalOfDigits gets started.
        if (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry));
        }
        Trim();
    }

    // this = this / divisor; returns the remainder.
    std::uint32_t Divide(std::uint32_t divisor)
    {
        std::uint64_t remainder = 0;
        // From the top limb down.
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            // remainder is below divisor, so the quotient of each step fits one limb. The divisor
            // must not be 0.
            const std::uint64_t current = (remainder << 32U) | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(current / divisor);
            remainder = current % divisor;
        }
        Trim();
        return static_cast<std::uint32_t>(remainder);
    }

    // this * 2^bits, for bits of at least 0. Whole limbs of zeros go in at the bottom, and the
    // rest of the shift carries from limb to limb.
    [[nodiscard]] Natural Shifted(int bits) const
    {
        if (IsZero()) {
            return {};
        }
        Natural shifted;
        const auto whole = static_cast<std::size_t>(bits / 32);
        const auto part = static_cast<unsigned>(bits % 32);
        shifted.limbs_.assign(whole, 0);
        std::uint32_t carry = 0;
        for (const std::uint32_t limb : limbs_) {
            shifted.limbs_.push_back((limb << part) | carry);
            // A part of 0 needs its own case, as shifting a 32-bit limb by 32 is undefined.
            carry = part == 0 ? 0 : limb >> (32U - part);
        }
        shifted.limbs_.push_back(carry);
        shifted.Trim();
        return shifted;
    }

    // The length in binary: 0 for zero, 1 for 1, 33 for 2^32. It counts from the top limb, so that
    // limb must not be zero.
    [[nodiscard]] int Bits() const
    {
        if (IsZero()) {
            return 0;
        }
        return (32 * static_cast<int>(limbs_.size() - 1)) + 32 - std::countl_zero(limbs_.back());
    }

    // this - other, other being at most this.
    void Subtract(const Natural& other)
    {
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            // Up to 2^32, when a borrow meets a full limb, hence 64 bits wide.
            const std::uint64_t take = borrow + (i < other.limbs_.size() ? other.limbs_[i] : 0);
            // Settled before the limb is overwritten. With limb 0 and take 1 it borrows, and the
            // limb becomes 2^32 - 1.
            borrow = limbs_[i] < take ? 1 : 0;
            limbs_[i] =
                static_cast<std::uint32_t>((std::uint64_t{1} << 32U) * borrow + limbs_[i] - take);
        }
        Trim();
    }

    // With no zero limb on top, more limbs means a larger number; equal lengths are compared from
    // the top limb down.
    friend bool operator<(const Natural& a, const Natural& b)
    {
        if (a.limbs_.size() != b.limbs_.size()) {
            return a.limbs_.size() < b.limbs_.size();
        }
        return std::lexicographical_compare(a.limbs_.rbegin(), a.limbs_.rend(), b.limbs_.rbegin(),
                                            b.limbs_.rend());
    }

private:
    // Restores the rule that IsZero, Bits and operator< rest on, so each method that may leave a
    // zero on top ends with it.
    void Trim()
    {
        while (!limbs_.empty() && limbs_.back() == 0) {
            limbs_.pop_back();
        }
    }

    std::vector<std::uint32_t> limbs_;
};

// The largest power of ten that fits a limb, so that nine decimal digits go in or out with one
// pass over the limbs.
constexpr std::uint32_t kBillion = 1000000000;

// this * 10^count.
void MultiplyByPowerOfTen(Natural& value, long count)
{
    for (; count >= 9; count -= 9) {
        value.MultiplyAdd(kBillion, 0);
    }
    for (; count > 0; --count) {
        value.MultiplyAdd(10, 0);
    }
}

// Nine digits at a time from the front: 12345678901 is first 123456789, then that * 100 + 1. The
// characters must be digits; none at all give zero.
Natural NaturalOfDigits(std::string_view digits)
{
    Natural value;
    while (!digits.empty()) {
        const std::size_t take = std::min<std::size_t>(digits.size(), 9);
        std::uint32_t group = 0;
        std::uint32_t scale = 1;
        for (const char digit : digits.substr(0, take)) {
            group = (group * 10) + static_cast<std::uint32_t>(digit - '0');
            scale *= 10;
        }
        value.MultiplyAdd(scale, group);
        digits.remove_prefix(take);
    }
    return value;
}

// Works on its own copy, as the divisions use it up. Digits come lowest first and each group gives
// nine, inner zeros included: 1000000005 gives 5 and eight zeros, then 1 and eight zeros.
std::string DigitsOf(Natural value)
{
    std::string digits;
    while (!value.IsZero()) {
        std::uint32_t group = value.Divide(kBillion);
        for (int i = 0; i < 9; ++i) {
            digits.push_back(static_cast<char>('0' + (group % 10)));
            group /= 10;
        }
    }
    // Still in reverse order, so these are the leading zeros that pad the top group.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::reverse(digits.begin(), digits.end());
    return digits.empty() ? "0" : digits;
}

// A decimal as its significant digits (no zero first or last) times 10^exponent.
struct Decimal {
    bool negative = false;
    std::string digits; // empty for zero
    long exponent = 0;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Asked ahead of the decimal grammar so that these get a message of their own. Case and one sign
// are ignored, and whatever starts with nan counts.
bool NamesInfinityOrNan(std::string_view text)
{
    std::string lower;
    for (const char c : text) {
        lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    if (!lower.empty() && (lower.front() == '+' || lower.front() == '-')) {
        lower.erase(0, 1);
    }
    return lower == "inf" || lower == "infinity" || lower.starts_with("nan");
}

// Takes a sign, digits with at most one point, and an exponent, up to the very end of the text.
// 12.50e3 becomes the digits 125 with exponent 2.
Decimal Parse(std::string_view text)
{
    if (text.empty()) {
        throw ViewTextError("it is empty");
    }
    if (NamesInfinityOrNan(text)) {
        throw ViewTextError("it is not a finite number");
    }
    const auto notDecimal = [] {
        return ViewTextError("it is not a decimal number, such as -1.76 or 5e-5");
    };
    Decimal decimal;
    std::size_t at = 0;
    if (text[at] == '+' || text[at] == '-') {
        decimal.negative = text[at] == '-';
        ++at;
    }
    std::string digits;
    long fractionDigits = 0;
    bool point = false;
    // A second point ends the loop, so 1.2.3 stops short of the end and is refused below.
    for (; at < text.size() && (IsDigit(text[at]) || (text[at] == '.' && !point)); ++at) {
        if (text[at] == '.') {
            point = true;
        } else {
            // Leading zeros are not kept, but those after the point still count as fraction
            // digits: 0.05 is the digit 5 with two of them.
            if (!digits.empty() || text[at] != '0') {
                digits.push_back(text[at]);
            }
            fractionDigits += point ? 1 : 0;
            // Checked digit by digit, so the string stays short however long the text is. Trailing
            // zeros count too, as they are still there.
            if (digits.size() > kMostDigits) {
                throw ViewTextError("it has more than " + std::to_string(kMostDigits) +
                                    " significant digits");
            }
        }
    }
    // Looks just at what was read so far: 5. and .5 have a digit, while a lone point, a lone sign
    // and e5 have none.
    const bool anyDigit = std::any_of(text.begin(), text.begin() + static_cast<long>(at), IsDigit);
    if (!anyDigit) {
        throw notDecimal();
    }
    // Far beyond any exponent that matters: larger ones are held there.
    constexpr long kHeldExponent = 1000000000;
    long exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            negative = text[at] == '-';
            ++at;
        }
        if (at == text.size()) {
            throw notDecimal();
        }
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            // Held at every digit, so the sum before the clamp stays below 10^10 + 10 for any
            // number of digits.
            exponent = std::min(kHeldExponent, (exponent * 10) + (text[at] - '0'));
        }
        exponent = negative ? -exponent : exponent;
    }
    if (at != text.size()) {
        throw notDecimal();
    }
    decimal.exponent = exponent - fractionDigits;
    // Each zero dropped is a factor of ten moved to the exponent. A zero value has no digits here
    // and keeps just its sign.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++decimal.exponent;
    }
    decimal.digits = std::move(digits);
    return decimal;
}

[[noreturn]] void TooLarge()
{
    throw ViewTextError("it is too large: a view's numbers are below 2^1024 (about 1.8e308)");
}

[[noreturn]] void TooSmall()
{
    throw ViewTextError(
        "it is too small: a view's numbers are 0 or at least 2^-16382 (about 3.4e-4932)");
}

// The nearest 64-bit significand and exponent of a positive decimal.
fractal::ExtendedParts Nearest(const Decimal& decimal)
{
    // 10^(order) <= value < 10^(order + 1): clear of the limits without any arithmetic.
    const long order = decimal.exponent + static_cast<long>(decimal.digits.size()) - 1;
    // Without these two tests 1e1000000000 would build a number of a billion digits. They are
    // loose on purpose; the exact limits are tested after rounding.
    if (order > 400) {
        TooLarge();
    }
    if (order < -5000) {
        TooSmall();
    }
    // The value is numerator / denominator: 1.5 has digits 15 and exponent -1, so it is 15 / 10.
    Natural numerator = NaturalOfDigits(decimal.digits);
    Natural denominator(1);
    if (decimal.exponent >= 0) {
        MultiplyByPowerOfTen(numerator, decimal.exponent);
    } else {
        MultiplyByPowerOfTen(denominator, -decimal.exponent);
    }
    // The quotient numerator * 2^shift / denominator in [2^64, 2^65).
    int shift = 65 - (numerator.Bits() - denominator.Bits());
    Natural top = numerator.Shifted(std::max(shift, 0));
    Natural bottom = denominator.Shifted(std::max(-shift, 0));
    if (!(top < bottom.Shifted(65))) {
        // Doubling the divisor halves the quotient without losing a bit of top. 15 / 10 comes
        // here: bottom becomes 20, shift 64 and the quotient 1.5 * 2^64.
        bottom = bottom.Shifted(1);
        --shift;
    }
    if (top < bottom.Shifted(64)) {
        top = top.Shifted(1);
        ++shift;
    }
    std::uint64_t low = 0; // the quotient's bits below its top one, bit 64
    // The top bit is known to be one, so it is taken off first; the loop then does long division
    // in binary and leaves the remainder in top.
    top.Subtract(bottom.Shifted(64));
    for (int bit = 63; bit >= 0; --bit) {
        const Natural part = bottom.Shifted(bit);
        if (!(top < part)) {
            top.Subtract(part);
            low |= std::uint64_t{1} << static_cast<unsigned>(bit);
        }
    }
    // Drops the quotient's lowest bit, which is the rounding bit. For 1.5 low is 2^63, so this is
    // 2^63 + 2^62.
    std::uint64_t significand = (std::uint64_t{1} << 63U) | (low >> 1U);
    // The quotient is the value times 2^shift, and the dropped bit adds one: 1 - 64 = -63 for 1.5.
    int exponent = 1 - shift;
    const bool half = (low & 1U) != 0;
    // Above half when a remainder is left; at exactly half, an odd significand goes up to the even
    // one.
    if (half && (!top.IsZero() || (significand & 1U) != 0)) {
        ++significand;
        // All ones wrapped round to 0, which stands for 2^64: the same as 2^63 with the exponent
        // one higher.
        if (significand == 0) {
            significand = std::uint64_t{1} << 63U;
            ++exponent;
        }
    }
    // The significand's top bit is worth 2^(exponent + 63). Tested after rounding, which can lift
    // a value to the next power of two.
    if (exponent + 63 > kMostViewExponent) {
        TooLarge();
    }
    if (exponent + 63 < kLeastViewExponent) {
        TooSmall();
    }
    return {decimal.negative, exponent, significand};
}

// Digits times 10^exponent as text, positional near 1, else with an exponent.
std::string Written(bool negative, const std::string& digits, long exponent)
{
    const long point = static_cast<long>(digits.size()) + exponent; // digits before the point
    const long order = point - 1;
    std::string text = negative ? "-" : "";
    // 0.000001 and 100000000000000000000 are still written out; one step further they become 1e-7
    // and 1e21.
    if (order < -6 || order > 20) {
        text += digits.substr(0, 1);
        if (digits.size() > 1) {
            text += "." + digits.substr(1);
        }
        return text + "e" + std::to_string(order);
    }
    if (point <= 0) {
        // Digit 5 with exponent -3 has point -2, so two zeros go in: 0.005.
        return text + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    }
    const auto before = static_cast<std::size_t>(point);
    if (before >= digits.size()) {
        return text + digits + std::string(before - digits.size(), '0');
    }
    return text + digits.substr(0, before) + "." + digits.substr(before);
}

// The first count digits, rounded to nearest, ties to even, with the exponent that goes with them.
std::pair<std::string, long> Rounded(const std::string& digits, long exponent, std::size_t count)
{
    // count must be at least 1, as the tie below looks at the last digit kept.
    if (count >= digits.size()) {
        return {digits, exponent};
    }
    std::string kept = digits.substr(0, count);
    long keptExponent = exponent + static_cast<long>(digits.size() - count);
    const char next = digits[count];
    const bool beyond = digits.find_first_not_of('0', count + 1) != std::string::npos;
    const bool up = next > '5' || (next == '5' && (beyond || (kept.back() - '0') % 2 == 1));
    if (up) {
        std::size_t at = kept.size();
        while (at > 0 && kept[at - 1] == '9') {
            kept[--at] = '0';
        }
        // All nines: 996 to two digits is 99 with exponent 1, rounds to 100, and loses its zeros
        // to end as 1 with exponent 3.
        if (at == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[at - 1];
        }
    }
    while (kept.size() > 1 && kept.back() == '0') {
        kept.pop_back();
        ++keptExponent;
    }
    return {kept, keptExponent};
}

} // namespace

fractal::ViewNumber ReadViewNumber(std::string_view text)
{
    const Decimal decimal = Parse(text);
    // Zero has no leading digit for Nearest to scale by, so it goes round it, and -0 keeps its
    // sign.
    if (decimal.digits.empty()) {
        return fractal::FromParts({decimal.negative, 0, 0});
    }
    return fractal::FromParts(Nearest(decimal));
}

// Works out the exact decimal expansion, then tries 1, 2, 3 and more digits until the text reads
// back to the same parts. So the number nearest to 0.1 is written 0.1, not with its long
// expansion.
std::string ViewNumberText(fractal::ViewNumber value)
{
    const fractal::ExtendedParts parts = fractal::PartsOf(value);
    if (parts.significand == 0) {
        return parts.negative ? "-0" : "0";
    }
    // Exactly: significand * 2^exponent is significand * 5^-exponent * 10^exponent.
    Natural exact(parts.significand);
    long exponent = 0;
    if (parts.exponent >= 0) {
        exact = exact.Shifted(parts.exponent);
    } else {
        constexpr std::uint32_t kFiveTo13 = 1220703125;
        // 3 * 2^-2 is 3 * 25 * 10^-2, or 0.75. Fives go in thirteen at a time because 5^13 is the
        // largest power of five in 32 bits.
        int fives = -parts.exponent;
        for (; fives >= 13; fives -= 13) {
            exact.MultiplyAdd(kFiveTo13, 0);
        }
        for (; fives > 0; --fives) {
            exact.MultiplyAdd(5, 0);
        }
        exponent = parts.exponent;
    }
    std::string digits = DigitsOf(exact);
    const std::size_t length = digits.size();
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    // The zeros just dropped go back in as powers of ten.
    exponent += static_cast<long>(length - digits.size());
    // 21 significant digits always read back to the same 64-bit significand.
    constexpr std::size_t kEnoughDigits = 21;
    for (std::size_t count = 1; count < kEnoughDigits; ++count) {
        const auto [kept, keptExponent] = Rounded(digits, exponent, count);
        std::string text = Written(parts.negative, kept, keptExponent);
        try {
            if (fractal::PartsOf(ReadViewNumber(text)) == parts) {
                return text;
            }
        } catch (const ViewTextError&) {
            // Rounded up past the largest: more digits.
        }
    }
    const auto [kept, keptExponent] = Rounded(digits, exponent, kEnoughDigits);
    return Written(parts.negative, kept, keptExponent);
}

} // namespace pngfile
