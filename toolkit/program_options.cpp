// SPDX-License-Identifier: MIT
#include "toolkit/program_options.h"

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#endif

namespace toolkit {

#if defined(__linux__)
namespace {

// Reads NUL-separated arguments from a file, picks the first known option among them and builds
// the text that answers it. A failed open or read comes back as a message in CommandLine::problem
// with no arguments. Outside Linux, ReadCommandLine reports a problem, while ProgramCommandLine
// returns an empty result without one.
std::string SystemError(const char* path, int error)
{
    return std::string(path) + ": " + std::generic_category().message(error);
}

} // namespace
#endif

CommandLine ReadCommandLine(const char* path)
{
#if defined(__linux__)
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor == -1) {
        return {{}, SystemError(path, errno)};
    }
    std::string bytes;
    char chunk[4096];
    // A read may return fewer bytes than asked, so chunks are gathered until one returns 0, the
    // end of the file.
    for (;;) {
        const ssize_t count = read(descriptor, chunk, sizeof chunk);
        if (count == -1 && errno == EINTR) {
            continue;
        }
        if (count == -1) {
            // Saved before close, which may overwrite errno.
            const int error = errno;
            close(descriptor);
            return {{}, SystemError(path, error)};
        }
        if (count == 0) {
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
    close(descriptor);

    CommandLine line;
    // The program's name comes first; an argument may itself be empty.
    bool name = true;
    // The 13 bytes "prog\0--help\0\0" give starts 0, 5 and 12: the name is skipped, then "--help"
    // and an empty argument are added.
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\0', start);
        // Without a final NUL the last argument runs to the end; start then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos) {
            end = bytes.size();
        }
        if (!name) {
            line.arguments.emplace_back(bytes, start, end - start);
        }
        name = false;
        start = end + 1;
    }
    return line;
#else
    return {{}, std::string(path) + ": no command line to read on this system"};
#endif
}

CommandLine ProgramCommandLine()
{
#if defined(__linux__)
    return ReadCommandLine("/proc/self/cmdline");
#else
    return {};
#endif
}

ProgramOption FindProgramOption(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        // Whatever follows is not looked at: {"--", "--help"} gives None.
        if (argument == "--") {
            break;
        }
        if (argument == "--help") {
            return ProgramOption::Help;
        }
        if (argument == "--version") {
            return ProgramOption::Version;
        }
    }
    return ProgramOption::None;
}

std::string HelpText(const ProgramIdentity& identity, std::string_view environment)
{
    std::string text = "Usage: " + std::string(identity.name) + " [--help | --version]\n";
    text += std::string(identity.description) + "\n\n";
    text += "  --help     show this help and exit\n"
            "  --version  show the program's name and version and exit\n"
            "Any other argument is ignored.\n";
    // The heading appears only when there are lines to put under it.
    if (!environment.empty()) {
        text += "\nEnvironment:\n" + std::string(environment);
    }
    return text;
}

std::string VersionText(const ProgramIdentity& identity)
{
    return std::string(identity.name) + " " + std::string(identity.version) + "\n";
}

} // namespace toolkit
