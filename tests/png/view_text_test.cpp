// SPDX-License-Identifier: MIT
// Decimals to view numbers and back: the nearest value of hard cases (ties, digits far past the
// 20th, the ends of the range), the expected bits worked exactly with rational arithmetic apart
// from this code; the refusals; and the shortest text reading back to every value.
#include "fractal/view.h"
#include "pngfile/view_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>

namespace {

using fractal::ExtendedParts;

// The parts are the sign, the exponent of the significand's lowest bit, and the 64-bit
// significand, so the value is significand * 2^exponent. 1 is 2^63 * 2^-63, written {false, -63,
// 0x8000000000000000}. Zero has exponent and significand 0 and keeps its sign.
struct Nearest {
    std::string text;
    ExtendedParts parts;
};

// GoogleTest finds this by the argument's type when it prints a parameter. The cut at 60
// characters keeps the cases of 5000 digits readable.
void PrintTo(const Nearest& nearest, std::ostream* out)
{
    *out << '"' << nearest.text.substr(0, 60) << (nearest.text.size() > 60 ? "...\"" : "\"");
}

// 1 + 2^-64, halfway between 1 and the next value above it, exactly, then zeros.
const std::string kHalfAboveOne =
    "1.0000000000000000000542101086242752217003726400434970855712890625";

// Just above 2^64 neighbouring values are 2 apart. 18446744073709551617 is 2^64 + 1, a tie between
// significands ending in 0 and 1, and goes down to the even one; 18446744073709551619 is a tie
// between 1 and 2 and goes up to 2. A single 1 thirty places after the point breaks the first tie
// upwards, so a reader may not drop far digits. The array uses kHalfAboveOne when it is
// initialised and must stay below it.
const Nearest kNearest[] = {
    {"0.005", {false, -71, 0xA3D70A3D70A3D70AU}},
    {"-0.2", {true, -66, 0xCCCCCCCCCCCCCCCDU}},
    {"-0.3", {true, -65, 0x999999999999999AU}},
    {"5e-5", {false, -78, 0xD1B71758E219652CU}},
    {"-1.76", {true, -63, 0xE147AE147AE147AEU}},
    {"-0.03", {true, -69, 0xF5C28F5C28F5C28FU}},
    {"1e-12", {false, -103, 0x8CBCCC096F5088CCU}},
    {"-1.74365", {true, -63, 0xDF2FEC56D5CFAACEU}},
    {"18446744073709551617", {false, 1, 0x8000000000000000U}},
    {"18446744073709551619", {false, 1, 0x8000000000000002U}},
    {"18446744073709551617.000000000000000000000000000001", {false, 1, 0x8000000000000001U}},
    {"18446744073709551616.99999999999999999999999999999", {false, 1, 0x8000000000000000U}},
    {"9223372036854775807.5", {false, -1, 0xFFFFFFFFFFFFFFFFU}},
    {"9223372036854775806.5", {false, -1, 0xFFFFFFFFFFFFFFFDU}},
    {"0.1", {false, -67, 0xCCCCCCCCCCCCCCCDU}},
    {"1e300", {false, 933, 0xBF21E44003ACDD2DU}},
    {"1.7976931348623157e308", {false, 960, 0xFFFFFFFFFFFFF7ACU}},
    {"3.3621031431120935063e-4932", {false, -16445, 0x8000000000000000U}},
    {"10000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0e-400",
     {false, -63, 0x8000000000000000U}},
    {"0.000001", {false, -83, 0x8637BD05AF6C69B6U}},
    {"123456789012345678901234567890e-40", {false, -100, 0xD92FFEB1B7608D71U}},
    {"1.0000000000000000000542101086242752217003726400434970855712890625",
     {false, -63, 0x8000000000000000U}},
    {"1.000000000000000000054210108624275221700372640043497085571289062500000000000000"
     "00000000000000000000001",
     {false, -63, 0x8000000000000001U}},
    {"17976931348623159076318520506750247428144431550635546896255385430013766827863305"
     "66754955286316411099186544988139893830984334848525830079543093882607742710303311"
     "89906128552831856770941901289621089582293296594952120485351088863244502600227512"
     "615432362217604147069117332627119507135375438757753527739632310026240",
     {false, 960, 0xFFFFFFFFFFFFFFFFU}},
    // Halfway, or just above it, 5000 digits further on.
    {kHalfAboveOne + std::string(5000, '0'), {false, -63, 0x8000000000000000U}},
    {kHalfAboveOne + std::string(5000, '0') + "1", {false, -63, 0x8000000000000001U}},
    {"5E-3", {false, -71, 0xA3D70A3D70A3D70AU}},
    {"+.005000", {false, -71, 0xA3D70A3D70A3D70AU}},
    {"5.e-3", {false, -71, 0xA3D70A3D70A3D70AU}},
    {"0.0000000000000000000000000000000000000005e+37", {false, -71, 0xA3D70A3D70A3D70AU}},
    {"0", {false, 0, 0}},
    {"-0.000", {true, 0, 0}},
    {"0e999999999999999999999", {false, 0, 0}},
};

class ViewTextNearest : public ::testing::TestWithParam<Nearest> {};

TEST_P(ViewTextNearest, ReadsTheNearestExtendedTiesToEven)
{
    // Parts are compared rather than numbers because 0 and -0 are equal as floating-point numbers,
    // and the cases tell them apart.
    EXPECT_EQ(fractal::PartsOf(pngfile::ReadViewNumber(GetParam().text)), GetParam().parts);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewTextNearest, ::testing::ValuesIn(kNearest));

// The second text is a piece that the message must contain, not the whole message.
struct Refusal {
    const char* text;
    const char* says;
};

// Shows the refused text itself in a test's output, where GoogleTest would otherwise print the
// bytes of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << '"' << refusal.text << '"';
}

class ViewTextRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ViewTextRefusal, SaysWhatIsWrong)
{
    // Only ViewTextError is caught: an exception of another type escapes and fails the test, as
    // does a text that is read.
    try {
        (void)pngfile::ReadViewNumber(GetParam().text);
        ADD_FAILURE() << "read";
    } catch (const pngfile::ViewTextError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().says), std::string::npos)
            << error.what();
    }
}

// The cases go from bad syntax, where spaces and hexadecimal count too, to words for values that
// are not finite, then to the two ends of the range. The smallest value read is 2^-16382, about
// 3.3621e-4932, so 3.36e-4932 lies just below it and is refused rather than rounded to zero. The
// exponents of many digits must end in the same refusals and not overflow while they are read.
INSTANTIATE_TEST_SUITE_P(
    Texts, ViewTextRefusal,
    ::testing::Values(Refusal{"", "empty"}, Refusal{"-", "not a decimal"},
                      Refusal{".", "not a decimal"}, Refusal{"e5", "not a decimal"},
                      Refusal{"1e", "not a decimal"}, Refusal{"1e+", "not a decimal"},
                      Refusal{"1.2.3", "not a decimal"}, Refusal{" 1", "not a decimal"},
                      Refusal{"1 ", "not a decimal"}, Refusal{"1,5", "not a decimal"},
                      Refusal{"0x1p3", "not a decimal"}, Refusal{"--1", "not a decimal"},
                      Refusal{"nan", "not a finite"}, Refusal{"-NaN(1)", "not a finite"},
                      Refusal{"inf", "not a finite"}, Refusal{"+Infinity", "not a finite"},
                      // Rounds up to 2^1024.
                      Refusal{"179769313486231590768057862073202473821621006700293063117991967728"
                              "935172042067009904102002977024322969887306346930388228046137310698"
                              "712288401117845706872577354478899776709158566536580751267857604517"
                              "688124339978944661750885602853692037070311578129799690477328876851"
                              "815433533376536927577531294442034628267081728",
                              "too large"},
                      Refusal{"1e400", "too large"},
                      Refusal{"-1e99999999999999999999", "too large"},
                      Refusal{"3.36e-4932", "too small"}, Refusal{"1e-99999999999", "too small"}));

TEST(ViewText, RefusesMoreDigitsThanItReads)
{
    // The limit itself is still read, and the zero before the point does not count towards it.
    EXPECT_NO_THROW((void)pngfile::ReadViewNumber("0." + std::string(pngfile::kMostDigits, '1')));
    EXPECT_THROW(
        (void)pngfile::ReadViewNumber(std::string(pngfile::kMostDigits + 1, '1') + "e-20000"),
        pngfile::ViewTextError);
}

TEST(ViewText, WritesTheShortestDecimal)
{
    const fractal::View button = fractal::ButtonView();
    // The stored value is only the nearest one to 0.005, yet the text is the few digits that lead
    // back to it, not its exact expansion.
    EXPECT_EQ(pngfile::ViewNumberText(button.scale), "0.005");
    EXPECT_EQ(pngfile::ViewNumberText(button.originX), "-0.2");
    EXPECT_EQ(pngfile::ViewNumberText(button.originY), "-0.3");
    // Starts from bits rather than from a text, so these checks do not lean on ReadViewNumber.
    const auto text = [](ExtendedParts parts) {
        return pngfile::ViewNumberText(fractal::FromParts(parts));
    };
    EXPECT_EQ(text({false, -103, 0x8CBCCC096F5088CCU}), "1e-12");
    // This is 2^64 + 2, with neighbours 2 away on both sides. Its text needs the full twenty
    // digits: nineteen and a zero would give ...620, which is the next value.
    EXPECT_EQ(text({false, 1, 0x8000000000000001U}), "18446744073709551618");
    EXPECT_EQ(text({false, -1, 0xFFFFFFFFFFFFFFFFU}), "9223372036854775807.5");
    EXPECT_EQ(text({true, 0, 0}), "-0");
    // The largest and, below, the smallest positive value of the range, the same bits as in the
    // table of nearest values.
    EXPECT_EQ(text({false, 960, 0xFFFFFFFFFFFFFFFFU}), "1.7976931348623159076e308");
    EXPECT_EQ(text({false, -16445, 0x8000000000000000U}), "3.3621031431120935063e-4932");
}

// Every value, across the range and the significand's bits, reads back from its text.
TEST(ViewText, EveryValueReadsBackFromItsText)
{
    // The fixed seed gives the same values on a repeated run, so a failure can be reproduced.
    std::mt19937_64 random(19);
    // The limits are exponents of the leading bit, while the parts hold that of the lowest bit, 63
    // places down: a value just under 2^1024 has 1023 - 63 = 960.
    std::uniform_int_distribution<int> exponent(pngfile::kLeastViewExponent - 63,
                                                pngfile::kMostViewExponent - 63);
    for (int i = 0; i < 600; ++i) {
        // The remainder is 0 to 95, so the exponent runs from -143 to -48; with the leading bit 63
        // places up, that is 2^-80 to just under 2^16.
        const bool near = i % 2 == 0; // half of them between 2^-80 and 2^16, where views are
        // Braces evaluate from left to right, so the random draws keep their order. Setting the
        // top bit makes the significand normalised; without it PartsOf could give the same value
        // back as different parts.
        const ExtendedParts parts{(random() & 1U) != 0,
                                  near ? static_cast<int>(random() % 96) - 143 : exponent(random),
                                  random() | (std::uint64_t{1} << 63U)};
        const std::string text = pngfile::ViewNumberText(fractal::FromParts(parts));
        ASSERT_EQ(fractal::PartsOf(pngfile::ReadViewNumber(text)), parts) << text;
    }
}

} // namespace
