// SPDX-License-Identifier: MIT
// The reader's entry: limits checked on the whole text, then the parse of its tokens.
#include "toolkit/form_reader.h"

#include "form_lexer.h"
#include "form_parser.h"

namespace toolkit {

namespace {

// Turns the text of a form description into its tree, or throws a FormError that carries the line.
// ReadFormDescription refuses oversized text and NUL bytes first and only then hands the text to
// the parser. DescribeKind supplies the wording for messages about values of the wrong kind.
constexpr std::size_t kMaxTextSize = std::size_t{1} << 20;

int LineAt(std::string_view text, std::size_t pos)
{
    int line = 1;
    for (std::size_t i = 0; i < pos; ++i) {
        line += text[i] == '\n' ? 1 : 0;
    }
    return line;
}

// What is refused before any token is read.
void CheckLimits(std::string_view text, std::string_view resource)
{
    // Exactly 1048576 bytes still pass.
    if (text.size() > kMaxTextSize) {
        form_text::Fail(resource, 1, "description larger than 1 MiB");
    }
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        form_text::Fail(resource, LineAt(text, nul), "NUL byte in description");
    }
}

} // namespace

FormError::FormError(std::string_view resource, int line, std::string_view problem)
    : Exception("Form resource " + std::string(resource) + ", line " + std::to_string(line) + ": " +
                std::string(problem)),
      line_(line)
{}

int FormError::Line() const
{
    return line_;
}

FormNode ReadFormDescription(std::string_view text, std::string_view resource)
{
    CheckLimits(text, resource);
    return form_text::Parse(text, resource);
}

std::string_view DescribeKind(FormValue::Kind kind)
{
    switch (kind) {
    case FormValue::Kind::Integer:
        return "an integer";
    case FormValue::Kind::String:
        return "a string";
    case FormValue::Kind::Identifier:
        break;
    }
    return "an identifier";
}

} // namespace toolkit
