// SPDX-License-Identifier: MIT
// What /proc tells about a running program: its resident memory and its CPU time.
#pragma once

#include <sys/types.h>

// VmRSS in KiB; -1 when the process is gone.
[[nodiscard]] long ResidentKiB(pid_t pid);

// Nanoseconds on a CPU of every thread of the process, from the scheduler's own count.
[[nodiscard]] long long CpuNanoseconds(pid_t pid);
