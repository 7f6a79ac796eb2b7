// SPDX-License-Identifier: MIT
// burning-ship-render run as a command, its output and status collected.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct RenderRun {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// How the child that runs the render is set up before it starts the command. Every signal starts
// at its default action and unblocked, whatever the test runner was started with.
struct RenderChild {
    // RLIMIT_FSIZE in bytes.
    std::optional<long> fileSizeLimit;
    // RLIMIT_AS in bytes: the memory the render may map, its libraries and threads' stacks
    // included.
    std::optional<long> addressSpaceLimit;
    // Past the file-size limit, SIGXFSZ ignored makes writes fail as on a full disk.
    bool fileSizeSignalIgnored = true;
    // Runs the command as this user and group (the tests run as root then).
    std::optional<uid_t> user;
    // Descriptors among 0, 1 and 2 closed; out and err stay empty for those.
    std::vector<int> closed;
    // A file opened as standard output in place of the collected one.
    std::string standardOutput;
};

[[nodiscard]] RenderRun RunRender(const std::vector<std::string>& arguments,
                                  const RenderChild& child = {});

// Starts the render without waiting, its output discarded.
[[nodiscard]] pid_t StartRender(const std::vector<std::string>& arguments);
// The exit status of a render started so, or 128 + the signal that ended it.
[[nodiscard]] int WaitForRender(pid_t pid);
// Whether the process has a file in folder open (a named or an unnamed one).
[[nodiscard]] bool HasFileOpenIn(pid_t pid, const std::string& folder);
