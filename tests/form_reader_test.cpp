// SPDX-License-Identifier: MIT
#include "toolkit/form_reader.h"
#include "toolkit/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace toolkit {
namespace {

using namespace std::string_literals;

FormNode Read(std::string_view text)
{
    return ReadFormDescription(text, "TFORM1");
}

// The error reading `text` raises; a failure when it reads cleanly.
FormError ReadError(std::string_view text)
{
    try {
        (void)Read(text);
    } catch (const FormError& error) {
        return error;
    }
    ADD_FAILURE() << "read without error: " << text;
    return FormError("", 0, "");
}

void ExpectError(std::string_view text, int line, std::string_view fragment)
{
    const FormError error = ReadError(text);
    EXPECT_EQ(error.Line(), line) << error.what();
    EXPECT_NE(std::string_view(error.what()).find(fragment), std::string_view::npos)
        << error.what();
}

// The single property of the root of `text`.
FormValue OnlyValue(std::string_view text)
{
    const FormNode root = Read(text);
    EXPECT_EQ(root.properties.size(), 1U);
    return root.properties.empty() ? FormValue{} : root.properties.front().value;
}

void ExpectProperty(const FormProperty& property, std::string_view name, int line)
{
    EXPECT_EQ(property.name, name);
    EXPECT_EQ(property.line, line) << name;
}

TEST(FormReaderTest, ReadsTheMainWindowIntoItsTree)
{
    const FormNode root = Read(R"(# The main window.
Form1: TForm1 {
    Left = 277
    Caption = "Form1"
    Button1: TButton {
        Caption = "Draw \"it\"!"
        OnClick = Button1Click
        TabOrder = 0
    }
    PaintBox1: TPaintBox {
        Width = 816
    }
}
)");
    EXPECT_EQ(root.name, "Form1");
    EXPECT_EQ(root.className, "TForm1");
    EXPECT_EQ(root.line, 2);
    ASSERT_EQ(root.properties.size(), 2U);
    ExpectProperty(root.properties[0], "Left", 3);
    EXPECT_EQ(root.properties[0].value.kind, FormValue::Kind::Integer);
    EXPECT_EQ(root.properties[0].value.integer, 277);
    ExpectProperty(root.properties[1], "Caption", 4);
    EXPECT_EQ(root.properties[1].value.kind, FormValue::Kind::String);
    EXPECT_EQ(root.properties[1].value.text, "Form1");

    ASSERT_EQ(root.children.size(), 2U);
    const FormNode& button = root.children[0];
    EXPECT_EQ(button.name, "Button1");
    EXPECT_EQ(button.className, "TButton");
    EXPECT_EQ(button.line, 5);
    EXPECT_TRUE(button.children.empty());
    ASSERT_EQ(button.properties.size(), 3U);
    ExpectProperty(button.properties[0], "Caption", 6);
    EXPECT_EQ(button.properties[0].value.text, "Draw \"it\"!");
    ExpectProperty(button.properties[1], "OnClick", 7);
    EXPECT_EQ(button.properties[1].value.kind, FormValue::Kind::Identifier);
    EXPECT_EQ(button.properties[1].value.text, "Button1Click");
    ExpectProperty(button.properties[2], "TabOrder", 8);
    EXPECT_EQ(button.properties[2].value.integer, 0);

    const FormNode& paintBox = root.children[1];
    EXPECT_EQ(paintBox.name, "PaintBox1");
    EXPECT_EQ(paintBox.className, "TPaintBox");
    EXPECT_EQ(paintBox.line, 10);
    ASSERT_EQ(paintBox.properties.size(), 1U);
    ExpectProperty(paintBox.properties[0], "Width", 11);
    EXPECT_EQ(paintBox.properties[0].value.integer, 816);
}

TEST(FormReaderTest, ReadsEachKindOfValue)
{
    using Kind = FormValue::Kind;
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::string_view written;
        Kind kind;
        std::int32_t integer;
        std::string_view text;
    } cases[] = {
        {"0", Kind::Integer, 0, ""},
        {"-0", Kind::Integer, 0, ""},
        {"-12", Kind::Integer, -12, ""},
        {"007", Kind::Integer, 7, ""},
        {"2147483647", Kind::Integer, kMax, ""},
        {"-2147483648", Kind::Integer, kMin, ""},
        {R"("")", Kind::String, 0, ""},
        {R"("a\\b\nc\td\"")", Kind::String, 0, "a\\b\nc\td\""},
        {R"("\\n")", Kind::String, 0, "\\n"},
        {R"("# not a comment")", Kind::String, 0, "# not a comment"},
        {R"("{ } = : ' -1")", Kind::String, 0, "{ } = : ' -1"},
        {"\"Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x9A\xA2\"",
         Kind::String, 0,
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x9A\xA2"},
        // The edges of the well-formed ranges: U+0080, U+07FF, U+E000, U+FFFF, U+10000, U+10FFFF.
        {"\"\xC2\x80\xDF\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\"",
         Kind::String, 0,
         "\xC2\x80\xDF\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"\"\x7F\"", Kind::String, 0, "\x7F"},
        {"Button1Click", Kind::Identifier, 0, "Button1Click"},
        {"_poDesigned_2", Kind::Identifier, 0, "_poDesigned_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const FormValue value = OnlyValue("A: B { P = " + std::string(c.written) + " }");
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.integer, c.integer);
        EXPECT_EQ(value.text, c.text);
    }
}

TEST(FormReaderTest, AcceptsAnyLayoutOfTokens)
{
    const struct {
        std::string_view name;
        std::string text;
    } cases[] = {
        {"no whitespace", "A:B{P=1 C:D{Q=x}}"},
        {"one token a line", "A\n:\nB\n{\nP\n=\n1\nC\n:\nD\n{\nQ\n=\nx\n}\n}"},
        {"tabs", "A:\tB\t{\tP\t=\t1\tC:D{Q=x}\t}"},
        {"CRLF", "A: B {\r\n  P = 1\r\n  C: D {\r\n    Q = x\r\n  }\r\n}\r\n"},
        {"comments", "# head\nA: B { # the form\n P = 1 #1\n C: D {#{\"\n Q = x}}\n# tail"},
        {"byte order mark", "\xEF\xBB\xBF"
                            "A: B { P = 1 C: D { Q = x } }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FormNode root = Read(c.text);
        EXPECT_EQ(root.name, "A");
        EXPECT_EQ(root.className, "B");
        ASSERT_EQ(root.properties.size(), 1U);
        EXPECT_EQ(root.properties[0].value.integer, 1);
        ASSERT_EQ(root.children.size(), 1U);
        EXPECT_EQ(root.children[0].className, "D");
        ASSERT_EQ(root.children[0].properties.size(), 1U);
        EXPECT_EQ(root.children[0].properties[0].value.text, "x");
    }
}

TEST(FormReaderTest, CountsLinesWhereEachItemStarts)
{
    // CRLF, comments and escaped newlines must not throw the count off; an item that spans lines
    // carries the line of its name.
    const FormNode root = Read("# one\r\n\r\nA\r\n: B {\r\n  S = \"x\\ny\" # \"\n  P\n  =\n  5\n"
                               "  C: D {\n  }\n}\n");
    EXPECT_EQ(root.line, 3);
    ASSERT_EQ(root.properties.size(), 2U);
    ExpectProperty(root.properties[0], "S", 5);
    ExpectProperty(root.properties[1], "P", 6);
    ASSERT_EQ(root.children.size(), 1U);
    EXPECT_EQ(root.children[0].line, 9);
    ExpectError("# one\r\n\r\nA: B {\r\n  P = 1\r\n  P = 2\r\n}", 5, "duplicate property 'P'");
}

TEST(FormReaderTest, LeavesNamesAcrossComponentsToTheLoader)
{
    // Component names and property names are separate, and each body has its own properties.
    const FormNode root = Read("A: B { Left = 1 Left: C { Left = 2 } Left: C { Left = 3 } }");
    ASSERT_EQ(root.properties.size(), 1U);
    ASSERT_EQ(root.children.size(), 2U);
    EXPECT_EQ(root.children[0].name, "Left");
    EXPECT_EQ(root.children[1].name, "Left");
    EXPECT_EQ(root.children[1].properties.at(0).value.integer, 3);
}

TEST(FormReaderTest, MessageNamesResourceLineAndProblem)
{
    try {
        (void)ReadFormDescription("Form1: TForm1 {\n\n\n\n\n\n    Left 277\n}", "TFORM1");
        FAIL() << "read without error";
    } catch (const FormError& error) {
        EXPECT_STREQ(error.what(),
                     "Form resource TFORM1, line 7: expected '=' after property name 'Left'");
        EXPECT_EQ(error.Line(), 7);
    }
}

TEST(FormReaderTest, RejectsMalformedDescriptions)
{
    const struct {
        std::string text;
        int line;
        std::string_view fragment;
    } cases[] = {
        // Structure.
        {"", 1, "empty description, expected a component"},
        {"\n# only a comment\n\n", 1, "empty description, expected a component"},
        {"\n{ }", 2, "unexpected '{', expected a component name"},
        {"\"Form1\": TForm1 {}", 1, "unexpected string, expected a component name"},
        {"Form1 TForm1 {}", 1, "expected ':' after component name 'Form1'"},
        {"Form1", 1, "unexpected end of description, expected ':' after component name 'Form1'"},
        {"Form1: {}", 1, "expected a class name after component name 'Form1'"},
        {"Form1: 12 {}", 1, "expected a class name after component name 'Form1'"},
        {"Form1: TForm1\n  Left = 1\n}", 2, "expected '{' after class name 'TForm1'"},
        {"A: B {\n  Left = 1\n\n# trailing\n", 2, "unexpected end of description, expected '}'"},
        {"A: B {\n  C: D {\n  }\n", 3, "unexpected end of description, expected '}'"},
        {"A: B {\n  = 3\n}", 2, "unexpected '='"},
        {"A: B {\n  12 = 3\n}", 2, "unexpected '12'"},
        {"A: B {\n  \"x\"\n}", 2, "unexpected string"},
        {"A: B {\n  C: D {\n  } }\n}", 4, "unexpected text after the root component"},
        {"A: B {}\nC: D {}", 2, "unexpected text after the root component"},
        {"A: B {\n  Left 277\n}", 2, "expected '=' after property name 'Left'"},
        {"A: B {\n  OnClick Button1Click\n}", 2, "expected '=' after property name 'OnClick'"},
        {"A: B {\n  Left\n}", 3, "expected '=' after property name 'Left'"},
        {"A: B {\n  Button1 TButton {\n  }\n}", 2, "expected ':' after component name 'Button1'"},
        {"A: B {\n  Button1 {\n  }\n}", 2, "expected ':' after component name 'Button1'"},
        {"A: B {\n  Left =\n}", 3, "expected a value for property 'Left'"},
        {"A: B {\n  Left = =\n}", 2, "expected a value for property 'Left'"},
        {"A: B {\n  Left =", 2,
         "unexpected end of description, expected a value for property 'Left'"},
        {"A: B {\n  Left = 1\n  Top = 2\n  Left = 3\n}", 4, "duplicate property 'Left'"},
        {"A: B {\n  C: D { Left = 1 Left = 1 }\n}", 2, "duplicate property 'Left'"},
        {"A: B { @ }", 1, "unexpected character '@'"},
        {"A: B { \xC3\xA9 }", 1, "unexpected byte 0xC3"},
        {"A: B {\n\f}", 2, "unexpected byte 0x0C"},
        // Integers.
        {"A: B {\n  P = 2147483648\n}", 2, "integer out of range"},
        {"A: B {\n  P = -2147483649\n}", 2, "integer out of range"},
        {"A: B { P = 99999999999999999999999999 }", 1, "integer out of range"},
        {"A: B { P = - 1 }", 1, "expected digits after '-'"},
        {"A: B { P = -x }", 1, "expected digits after '-'"},
        {"A: B { P = 12px }", 1, "invalid integer '12px'"},
        // Strings.
        {"A: B {\n  P = \"abc\n\"\n}", 2, "unterminated string"},
        {"A: B {\n  P = \"abc\r\n\"\n}", 2, "unterminated string"},
        {"A: B {\n  P = \"abc\\\n\"\n}", 2, "unterminated string"},
        {"A: B { P = \"abc", 1, "unterminated string"},
        {"A: B { P = \"abc\\", 1, "unterminated string"},
        {R"(A: B { P = "a\qb" })", 1, R"(invalid escape '\q' in string)"},
        {R"(A: B { P = "a\'b" })", 1, R"(invalid escape '\'' in string)"},
        {"A: B { P = \"a\\\x01\" }", 1, "invalid escape in string"},
        {"A: B { P = \"a\tb\" }", 1, "control character 0x09 in string"},
        {"A: B { P = \"a\rb\" }", 1, "control character 0x0D in string"},
        {"A: B { P = \"\x1F\" }", 1, "control character 0x1F in string"},
        // UTF-8: stray continuation, overlong forms, surrogate, beyond U+10FFFF, cut short.
        {"A: B { P = \"\x80\" }", 1, "invalid UTF-8 in string"},
        {"A: B { P = \"\xC0\xAF\" }", 1, "invalid UTF-8 in string"},
        {"A: B { P = \"\xC1\xBF\" }", 1, "invalid UTF-8 in string"},
        {"A: B { P = \"\xE0\x9F\xBF\" }", 1, "invalid UTF-8 in string"},
        {"A: B { P = \"\xF0\x8F\xBF\xBF\" }", 1, "invalid UTF-8 in string"},
        {"A: B { P = \"\xED\xA0\x80\" }", 1, "invalid UTF-8 in string"},
        {"A: B { P = \"\xF4\x90\x80\x80\" }", 1, "invalid UTF-8 in string"},
        {"A: B { P = \"\xF5\x80\x80\x80\" }", 1, "invalid UTF-8 in string"},
        {"A: B { P = \"\xFF\" }", 1, "invalid UTF-8 in string"},
        {"A: B { P = \"\xE2\x82\" }", 1, "invalid UTF-8 in string"},
        {"A: B { P = \"\xE2\x82", 1, "invalid UTF-8 in string"},
        {"A: B { P = \"\xC3", 1, "invalid UTF-8 in string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectError(c.text, c.line, c.fragment);
    }
}

// `depth` components, each inside the one before and each on its own line.
std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "C" + std::to_string(i) + ": T {\n";
    }
    return text + std::string(static_cast<std::size_t>(depth), '}');
}

TEST(FormReaderTest, LimitsNestingToSixteenComponents)
{
    const FormNode* node = nullptr;
    const FormNode root = Read(Nested(16));
    int depth = 1;
    for (node = &root; !node->children.empty(); node = &node->children.front()) {
        ++depth;
    }
    EXPECT_EQ(depth, 16);
    EXPECT_EQ(node->name, "C15");
    EXPECT_EQ(node->line, 16);

    ExpectError(Nested(17), 17, "components nested deeper than 16");
    // Far deeper than any stack could take without the limit.
    ExpectError(Nested(50000), 17, "components nested deeper than 16");
}

TEST(FormReaderTest, LimitsSizeToOneMebibyte)
{
    constexpr std::size_t kLimit = std::size_t{1} << 20;
    std::string text = "A: B { P = \"";
    text += std::string(kLimit - text.size() - 3, 'x') + "\" }";
    ASSERT_EQ(text.size(), kLimit);
    EXPECT_EQ(OnlyValue(text).text.size(), kLimit - 15);

    ExpectError(text + " ", 1, "description larger than 1 MiB");
}

TEST(FormReaderTest, RejectsNulAnywhere)
{
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"A: B {\n  P = \"a\0b\"\n}"s, 2},
        {"A: B {\n  P = 1 # a\0b\n}"s, 2},
        {"A: B {\n}\n\0"s, 3},
        {"\0"s, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ExpectError(c.text, c.line, "NUL byte in description");
    }
}

// The code points themselves, which the text renderer draws; which bytes are malformed is
// covered through the reader above.
TEST(Utf8Test, DecodesEachLengthUpToItsLimits)
{
    const struct {
        std::string_view text;
        char32_t code;
        std::size_t length;
    } cases[] = {
        {"A\xC3\xA9", U'A', 1},
        {"\xC2\x80", 0x80, 2},
        {"\xC3\xA9z", 0xE9, 2},
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xED\x9F\xBF", 0xD7FF, 3},
        {"\xEE\x80\x80", 0xE000, 3},
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF0\x9F\x9A\xA2", 0x1F6A2, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xE2\x82", 0, 0},
        {"\xA9", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.code));
        const Utf8Sequence sequence = DecodeUtf8(c.text);
        EXPECT_EQ(sequence.length, c.length);
        EXPECT_EQ(sequence.code, c.length == 0 ? 0 : c.code);
    }
}

} // namespace
} // namespace toolkit
