// SPDX-License-Identifier: MIT
// A measuring tool's command line: its options, then the program to measure and that program's
// own arguments, whatever they look like; the build's program when none is given.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// An option's value, taken from the command line when the option asks for one.
using OptionValue = std::function<std::string()>;

// Gives each option before the program to option(name, value), which says whether it knows it;
// returns the program and its arguments. Throws std::invalid_argument for an unknown option or
// a value that is missing.
inline std::vector<std::string>
ReadToolCommandLine(int argc, char** argv,
                    const std::function<bool(std::string_view, const OptionValue&)>& option)
{
    int i = 1;
    for (; i < argc && std::string_view(argv[i]).starts_with("--"); ++i) {
        const std::string_view name = argv[i];
        const OptionValue value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw std::invalid_argument(std::string(name) + " takes a value");
            }
            return argv[++i];
        };
        if (!option(name, value)) {
            throw std::invalid_argument("unknown option " + std::string(name));
        }
    }
    if (i < argc) {
        return {argv + i, argv + argc};
    }
    return {BURNING_SHIP_PROGRAM};
}

// A count option's value, such as --presses 50: a whole number of at least 1.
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
