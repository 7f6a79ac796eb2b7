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

// fileSizeLimit: RLIMIT_FSIZE in bytes for the run, with SIGXFSZ ignored so that writes past it
// fail as they do on a full disk.
[[nodiscard]] RenderRun RunRender(const std::vector<std::string>& arguments,
                                  std::optional<long> fileSizeLimit = std::nullopt);

// Starts the render without waiting, its output discarded.
[[nodiscard]] pid_t StartRender(const std::vector<std::string>& arguments);
// The exit status of a render started so, or 128 + the signal that ended it.
[[nodiscard]] int WaitForRender(pid_t pid);
