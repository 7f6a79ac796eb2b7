// SPDX-License-Identifier: MIT
// The program's two options, --help and --version. main() hands the toolkit no arguments, so the
// command line is read as the system keeps it; the options are answered before any window system
// is reached, so they need no display. Every other argument is ignored.
#pragma once

#include "toolkit/identity.h"

#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

struct CommandLine {
    std::vector<std::string> arguments; // those after the program's name
    std::string problem;                // why the command line could not be read; empty if it was
};

// The arguments in a file laid out as /proc/PID/cmdline: the program's name and each argument,
// each ended by a NUL (the last one's may be missing).
[[nodiscard]] CommandLine ReadCommandLine(const char* path);
// This process's command line: /proc/self/cmdline on Linux. Elsewhere (the Windows GUI program,
// which has no standard output to answer on) none.
[[nodiscard]] CommandLine ProgramCommandLine();

enum class ProgramOption { None, Help, Version };

// The first of --help and --version among the arguments, up to a "--".
[[nodiscard]] ProgramOption FindProgramOption(const std::vector<std::string>& arguments);

// The answers, for standard output. environment: the back end's lines on the variables it reads.
[[nodiscard]] std::string HelpText(const ProgramIdentity& identity, std::string_view environment);
[[nodiscard]] std::string VersionText(const ProgramIdentity& identity);

} // namespace toolkit
