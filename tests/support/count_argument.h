// SPDX-License-Identifier: MIT
// A measuring tool's count option, such as --presses 50: a whole number of at least 1.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

inline int CountArgument(std::string_view option, const std::string& text)
{
    std::size_t end = 0;
    int count = 0;
    try {
        count = std::stoi(text, &end);
    } catch (const std::logic_error&) {
        end = 0;
    }
    if (end != text.size() || count < 1) {
        throw std::invalid_argument(std::string(option) + " takes a count of at least 1");
    }
    return count;
}
