// SPDX-License-Identifier: MIT
// What /proc tells about a running program: its resident memory, its CPU time and whether it is
// idle.
#pragma once

#include <chrono>
#include <sys/types.h>

// VmRSS in KiB; -1 when the process is gone.
[[nodiscard]] long ResidentKiB(pid_t pid);

// Nanoseconds on a CPU of every thread of the process, from the scheduler's own count.
[[nodiscard]] long long CpuNanoseconds(pid_t pid);

// Waits until the process has used no CPU time for `quiet`, or the timeout ends; false then.
bool WaitUntilIdle(pid_t pid, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);
