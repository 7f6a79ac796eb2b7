// SPDX-License-Identifier: MIT
// The render's command line: what it accepts, and a clear UsageError for everything else.
#include "main_layout.h"
#include "render_options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the parser on a braced list of arguments, given without the program's name. A UsageError
// passes straight through, so a test of an accepted command line fails on the exception, while the
// tests of refused ones go through Refusal, which turns the error into its text.
RenderOptions Parse(std::vector<std::string_view> arguments)
{
    return ParseRenderOptions(arguments);
}

// The message of the UsageError that the arguments raise; empty when they raise none.
std::string Refusal(std::vector<std::string_view> arguments)
{
    // Only UsageError is turned into text. Any other exception leaves this function and fails the
    // calling test, so a crash in parsing cannot pass for a refusal.
    try {
        (void)Parse(std::move(arguments));
    } catch (const UsageError& error) {
        return error.what();
    }
    // An accepted command line cannot slip through the tests below: none of the phrases they
    // search for can be found in an empty message.
    return {};
}

TEST(RenderOptions, DefaultsToTheWindowsClientSizeAndItsPaintArea)
{
    const RenderOptions options = Parse({"out.png"});
    EXPECT_EQ(options.clientWidth, StoredMainLayout().clientWidth);
    EXPECT_EQ(options.clientHeight, StoredMainLayout().clientHeight);
    EXPECT_EQ(options.area, PictureArea::PaintArea);
    EXPECT_EQ(options.output, "out.png");
    // 0 can stand for "not given" because an explicit --threads 0 is refused, as the Counts table
    // checks.
    EXPECT_EQ(options.threads, 0) << "one per usable CPU";
    EXPECT_FALSE(options.help);
}

TEST(RenderOptions, TakesTheClientSizeEitherWayAndOptionsInAnyOrder)
{
    // 100000 is the largest side taken; the Sizes table has 100001 refused.
    const RenderOptions spaced = Parse({"--full-grid", "out.png", "--client", "20000x100000"});
    EXPECT_EQ(spaced.clientWidth, 20000);
    EXPECT_EQ(spaced.clientHeight, 100000);
    EXPECT_EQ(spaced.area, PictureArea::FullGrid);
    // Leading zeros are allowed and the number stays decimal, so 007 is 7.
    const RenderOptions joined = Parse({"--client=1x007", "out.png"});
    EXPECT_EQ(joined.clientWidth, 1);
    EXPECT_EQ(joined.clientHeight, 7);
    EXPECT_EQ(Parse({"--threads", "3", "out.png"}).threads, 3);
    // 1024 is the largest count taken. Read as octal, 01024 would come out as 532, so this also
    // pins decimal reading.
    EXPECT_EQ(Parse({"out.png", "--threads=01024"}).threads, 1024);
}

TEST(RenderOptions, DoubleDashEndsTheOptions)
{
    // Without the "--" before it, the same text would be the option, and the line would be refused
    // for having no output file.
    EXPECT_EQ(Parse({"--", "--full-grid"}).output, "--full-grid");
}

// An empty command line is refused for its missing output file, so these options have to lift that
// requirement themselves.
TEST(RenderOptions, HelpAndVersionNeedNoOutputFile)
{
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"-h"}).help);
    EXPECT_TRUE(Parse({"--version"}).version);
}

// A refused value and a piece of the message it must raise. The thread count tests use the same
// rows, so the text is not always a size.
struct BadSize {
    const char* text;
    const char* says;
};

// GoogleTest finds this by its parameter type and uses it to show the row when a test fails. The
// quotes make an empty text or a leading space visible.
void PrintTo(const BadSize& size, std::ostream* out)
{
    *out << '"' << size.text << '"';
}

class RenderOptionsBadSize : public ::testing::TestWithParam<BadSize> {};

TEST_P(RenderOptionsBadSize, IsRefusedNamingTheSizeAndTheSide)
{
    // The size is a separate argument here, so "-5x5" also checks that a value starting with a
    // dash is read as the size and not as an unknown option.
    const std::string message = Refusal({"--client", GetParam().text, "out.png"});
    EXPECT_NE(message.find(std::string("\"") + GetParam().text + "\""), std::string::npos)
        << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
}

// The first lower-case x divides the sides: "5x5x5" has width 5 and height "5x5", which is no
// number. "12x" has the x but no height, while "12" and "864X687" have no x at all and get the
// general message. The twenty-digit height does not fit in 64 bits, and must still be called too
// large rather than wrap round to some acceptable number.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RenderOptionsBadSize,
    ::testing::Values(BadSize{"0x5", "width is 0"}, BadSize{"5x0", "height is 0"},
                      BadSize{"-5x5", "width is not a whole number"},
                      BadSize{"5x-5", "height is not a whole number"},
                      BadSize{"12x", "height is missing"}, BadSize{"x5", "width is missing"},
                      BadSize{"1e3x5", "width is not a whole number"},
                      BadSize{"+5x5", "width is not a whole number"},
                      BadSize{" 5x5", "width is not a whole number"},
                      BadSize{"5x5x5", "height is not a whole number"},
                      BadSize{"100001x5", "width is larger than 100000"},
                      BadSize{"5x99999999999999999999", "height is larger than 100000"},
                      BadSize{"864X687", "expected WIDTHxHEIGHT"}, BadSize{"", "expected"},
                      BadSize{"12", "expected WIDTHxHEIGHT"}));

class RenderOptionsBadThreads : public ::testing::TestWithParam<BadSize> {};

TEST_P(RenderOptionsBadThreads, IsRefusedNamingTheCount)
{
    // Kept in a variable of its own because the argument lists hold only views of it, which must
    // stay valid through the loop.
    const std::string joined = std::string("--threads=") + GetParam().text;
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"--threads", GetParam().text, "out.png"},
          std::vector<std::string_view>{"out.png", joined}}) {
        const std::string message = Refusal(arguments);
        EXPECT_NE(message.find(std::string("bad thread count \"") + GetParam().text + "\""),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
    }
}

// Zero is refused by value, so "000" gets the same message as "0". 1025 is the first count past
// the limit, and the twenty-digit one must get that message too instead of overflowing.
INSTANTIATE_TEST_SUITE_P(Counts, RenderOptionsBadThreads,
                         ::testing::Values(BadSize{"0", "at least 1"}, BadSize{"000", "at least 1"},
                                           BadSize{"-1", "expected a whole number"},
                                           BadSize{"+2", "expected a whole number"},
                                           BadSize{"2.5", "expected a whole number"},
                                           BadSize{" 2", "expected a whole number"},
                                           BadSize{"two", "expected a whole number"},
                                           BadSize{"", "expected a whole number"},
                                           BadSize{"1025", "more than 1024"},
                                           BadSize{"99999999999999999999", "more than 1024"}));

TEST(RenderOptions, RefusesWhatItDoesNotKnowOrCannotUse)
{
    EXPECT_NE(Refusal({"--colour", "out.png"}).find("unknown option \"--colour\""),
              std::string::npos);
    EXPECT_NE(Refusal({"-x", "out.png"}).find("unknown option \"-x\""), std::string::npos);
    EXPECT_NE(Refusal({}).find("no output file"), std::string::npos);
    // An option that takes no value does not count as the output file.
    EXPECT_NE(Refusal({"--full-grid"}).find("no output file"), std::string::npos);
    // The option comes last, so no argument is left to be its value.
    EXPECT_NE(Refusal({"out.png", "--client"}).find("--client needs a size"), std::string::npos);
    EXPECT_NE(Refusal({"out.png", "--threads"}).find("--threads needs a count"), std::string::npos);
    EXPECT_NE(Refusal({"a.png", "b.png"}).find("more than one output file"), std::string::npos);
    // The "--" makes the empty argument an output name, which is then refused for being empty.
    EXPECT_NE(Refusal({"--", ""}).find("empty"), std::string::npos);
}

// Each part of the view either way, a negative value as the next argument; "-" is standard output.
TEST(RenderOptions, TakesTheViewAndASizeEitherWay)
{
    const RenderOptions spaced = Parse({"--origin", "-1.76,-0.03", "--scale", "5e-5", "--steps",
                                        "1048576", "--size", "33x20", "-"});
    // Stops the test here if a part is missing, since the lines below dereference these optionals.
    ASSERT_TRUE(spaced.origin && spaced.scale && spaced.steps && spaced.size);
    // The parts are the sign, a power of two and a 64-bit significand: 0xE147AE147AE147AE times 2
    // to the -63 is 1.76. The significands compared here have bits set below the 53 that a double
    // holds, so a value that had passed through a double would not match.
    EXPECT_EQ(fractal::PartsOf(spaced.origin->first),
              (fractal::ExtendedParts{true, -63, 0xE147AE147AE147AEU}));
    EXPECT_EQ(fractal::PartsOf(spaced.origin->second),
              (fractal::ExtendedParts{true, -69, 0xF5C28F5C28F5C28FU}));
    EXPECT_EQ(fractal::PartsOf(*spaced.scale),
              (fractal::ExtendedParts{false, -78, 0xD1B71758E219652CU}));
    // The largest count of steps taken; 1048577 is refused in the next test.
    EXPECT_EQ(*spaced.steps, 1048576);
    EXPECT_EQ(spaced.size->width, 33);
    EXPECT_EQ(spaced.size->height, 20);
    EXPECT_EQ(spaced.output, "-");
    const RenderOptions joined =
        Parse({"--origin=0,-0.5", "--scale=1e-12", "--steps=1", "--from=a.png", "out.png"});
    EXPECT_EQ(*joined.steps, 1);
    EXPECT_EQ(joined.from, "a.png");
    // The client size has a default, so its numbers alone cannot show whether --client was given;
    // this flag does.
    EXPECT_FALSE(joined.clientGiven) << "the client size is --from's";
}

TEST(RenderOptions, RefusesBadViewsAndSizesThatCannotHoldTogether)
{
    // Most rows hold only the part of the message that matters. "1e-5000" is above zero and must
    // be refused as too small, not rounded to 0. "1,2,3" is divided at its first comma, which
    // leaves "2,3" as the y.
    for (const auto& [arguments, says] :
         std::vector<std::pair<std::vector<std::string_view>, std::string>>{
             {{"--scale", "-0.005", "out.png"}, "bad --scale \"-0.005\": a scale is more than 0"},
             {{"--scale", "1e-5000", "out.png"}, "bad --scale \"1e-5000\": it is too small"},
             {{"--origin", "1;2", "out.png"}, "bad --origin \"1;2\": expected X,Y"},
             {{"--origin", "1,2,3", "out.png"}, "bad --origin \"1,2,3\": its y: it is not a"},
             {{"--origin", "nan,0", "out.png"}, "its x: it is not a finite number"},
             {{"--steps", "1048577", "out.png"}, "the count of steps is more than 1048576"},
             {{"--steps", "-3", "out.png"}, "the count of steps is not a whole number"},
             {{"--size", "0x5", "out.png"}, "bad size \"0x5\": the width is 0"},
             {{"--from", "", "out.png"}, "the --from file name is empty"},
             {{"out.png", "--origin"}, "--origin needs a point"},
             {{"--size", "5x5", "--client", "5x5", "out.png"}, "--size and --client do not go"},
             {{"--full-grid", "--size", "5x5", "out.png"}, "--size and --full-grid do not go"},
             {{"--steps", "2", "--steps=3", "out.png"}, "--steps is given more than once"}}) {
        EXPECT_NE(Refusal(arguments).find(says), std::string::npos) << Refusal(arguments);
    }
}

// Whichever way it is spelt, an option given twice is refused rather than the last one taken.
TEST(RenderOptions, RefusesAnOptionGivenTwice)
{
    // Repeating the same value is refused as well, as with --threads 2 twice. "-h" counts as
    // --help and is reported under the long name.
    for (const auto& [arguments, option] :
         std::vector<std::pair<std::vector<std::string_view>, std::string>>{
             {{"--client", "5x5", "--client", "6x6", "out.png"}, "--client"},
             {{"--client=5x5", "out.png", "--client", "5x5"}, "--client"},
             {{"--client", "5x5", "--client=6x6", "out.png"}, "--client"},
             {{"--full-grid", "out.png", "--full-grid"}, "--full-grid"},
             {{"--threads", "2", "out.png", "--threads", "2"}, "--threads"},
             {{"--threads=2", "--threads=3", "out.png"}, "--threads"},
             {{"--help", "-h"}, "--help"},
             {{"--version", "--version"}, "--version"}}) {
        // The whole message is compared, not a part of it, so nothing may stand before the
        // option's name.
        EXPECT_EQ(Refusal(arguments), option + " is given more than once");
    }
}

} // namespace
