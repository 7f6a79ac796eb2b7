// SPDX-License-Identifier: MIT
// The command line as the toolkit reads it from a /proc/PID/cmdline file, and the option it finds
// there. The program's answers themselves are checked on the real program (tests/options/).
#include "toolkit/program_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace toolkit {
namespace {

using namespace std::string_literals;
using Arguments = std::vector<std::string>;

// The process ID keeps test processes running side by side apart; within one process a later call
// overwrites the file. The stream is a temporary, closed at the end of its statement, so the bytes
// are in the file before the path is returned.
std::filesystem::path CommandLineFile(const std::string& bytes)
{
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / ("cmdline-" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The bytes are a std::string because they hold NULs, at which a C string would end.
struct Layout {
    const char* name;
    std::string bytes;
    Arguments arguments;
};

TEST(ReadCommandLineTest, SplitsAtEachNulAndDropsTheProgramName)
{
    const std::string longArgument(10000, 'x'); // longer than one read
    // The s suffix keeps the NULs inside the literals. Two NULs in a row make an empty argument,
    // which is kept; a last argument without its NUL still counts; an empty file gives no
    // arguments and no problem.
    const Layout layouts[] = {
        {"NameOnly", "burning-ship\0"s, {}},
        {"TwoArguments", "burning-ship\0--help\0-x\0"s, {"--help", "-x"}},
        {"EmptyArgument", "burning-ship\0\0--version\0"s, {"", "--version"}},
        {"LastUnended", "burning-ship\0--help"s, {"--help"}},
        {"Empty", "", {}},
        {"Long", "burning-ship\0"s + longArgument + "\0--help\0"s, {longArgument, "--help"}},
    };
    for (const Layout& layout : layouts) {
        const CommandLine line = ReadCommandLine(CommandLineFile(layout.bytes).c_str());
        EXPECT_EQ(line.problem, "") << layout.name;
        EXPECT_EQ(line.arguments, layout.arguments) << layout.name;
    }
}

TEST(ReadCommandLineTest, UnreadableFileIsAProblemNamingIt)
{
    const std::string missing = testing::TempDir() + "no-such-cmdline";
    const CommandLine absent = ReadCommandLine(missing.c_str());
    EXPECT_EQ(absent.problem, missing + ": No such file or directory");
    EXPECT_TRUE(absent.arguments.empty());

    const std::string folder = testing::TempDir();
    // Linux lets a folder be opened for reading and fails the read itself, so this error arises
    // later than the one for a missing file.
    EXPECT_EQ(ReadCommandLine(folder.c_str()).problem, folder + ": Is a directory");
}

TEST(FindProgramOptionTest, FirstOptionUpToDoubleDashWins)
{
    // Unknown arguments are passed over, and of two options the earlier wins. A match takes the
    // whole argument in its exact case, so --help=x and --HELP find nothing.
    const struct {
        Arguments arguments;
        ProgramOption option;
    } cases[] = {
        {{}, ProgramOption::None},
        {{"--help"}, ProgramOption::Help},
        {{"--version"}, ProgramOption::Version},
        {{"--frobnicate", "--version", "--help"}, ProgramOption::Version},
        {{"x", "--help", "--version"}, ProgramOption::Help},
        {{"--", "--help"}, ProgramOption::None},
        {{"-h", "--HELP", "--help=x", "-version", "--versio"}, ProgramOption::None},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(FindProgramOption(each.arguments), each.option)
            << testing::PrintToString(each.arguments);
    }
}

} // namespace
} // namespace toolkit
