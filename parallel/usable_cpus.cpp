// SPDX-License-Identifier: MIT
#include "parallel/pool.h"

#include <algorithm>

#if defined(_WIN32)
#include <bit>
#include <windows.h>
#elif defined(__linux__)
#include <cerrno>
#include <sched.h>
#include <thread>
#else
#include <thread>
#endif

namespace parallel {

namespace {

[[maybe_unused]] int OnlineCpus()
{
#ifdef _WIN32
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return std::max(1, static_cast<int>(info.dwNumberOfProcessors));
#else
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#endif
}

} // namespace

#if defined(_WIN32)

// The process's affinity within its processor group, which is where its threads start.
int UsableCpus()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0) {
        return OnlineCpus();
    }
    return std::popcount(process);
}

#elif defined(__linux__)

int UsableCpus()
{
    // The kernel refuses a set smaller than its own CPU mask; double it until it fits.
    for (std::size_t cpus = 1024; cpus <= (std::size_t{1} << 22U); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) {
            break;
        }
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, set);
        const int result = sched_getaffinity(0, bytes, set);
        const int error = errno;
        const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (result == 0) {
            return std::max(1, count);
        }
        if (error != EINVAL) {
            break;
        }
    }
    return OnlineCpus();
}

#else

int UsableCpus()
{
    return OnlineCpus();
}

#endif

} // namespace parallel
