// SPDX-License-Identifier: MIT
// What /proc tells about a running program: its resident memory and whether it is busy.
#pragma once

#include <chrono>
#include <sys/types.h>

// VmRSS in KiB; -1 when the process is gone.
[[nodiscard]] long ResidentKiB(pid_t pid);

// Waits until the process has used no CPU time for `quiet`, or the timeout ends; false then.
bool WaitUntilIdle(pid_t pid, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);
