// SPDX-License-Identifier: MIT
// Reads a stored form description — a tree of named components with their properties — into
// plain data, checking only its syntax. What the names and values mean is the loader's concern.
#pragma once

#include "toolkit/exceptions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

struct FormValue {
    enum class Kind { Integer, String, Identifier };
    Kind kind = Kind::Integer;
    std::int32_t integer = 0; // for Integer
    std::string text;         // for String (unescaped) and Identifier
};

struct FormProperty {
    std::string name;
    FormValue value;
    int line = 0;
};

struct FormNode {
    std::string name; // component name
    std::string className;
    int line = 0;
    std::vector<FormProperty> properties; // in order of the text
    std::vector<FormNode> children;       // in order of the text
};

// A description that cannot be read: the message names the resource, the line and the problem.
class FormError : public Exception {
public:
    FormError(std::string_view resource, int line, std::string_view problem);
    [[nodiscard]] int Line() const;

private:
    int line_;
};

// Reads a whole description; `resource` names it in error messages.
[[nodiscard]] FormNode ReadFormDescription(std::string_view text, std::string_view resource);

// The printable name of a value's kind for error messages: "an integer", "a string",
// "an identifier".
[[nodiscard]] std::string_view DescribeKind(FormValue::Kind kind);

} // namespace toolkit
