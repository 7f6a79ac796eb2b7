// SPDX-License-Identifier: MIT
#include "process_stats.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Reads figures for a process from the text files under /proc. A file that cannot be opened gives
// an empty string, not an exception, which ResidentKiB turns into -1.
std::string ProcFile(pid_t pid, const char* name)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

long ResidentKiB(pid_t pid)
{
    std::istringstream status(ProcFile(pid, "status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            // Skips the six characters of "VmRSS:"; stol passes over the blanks and stops at the
            // unit.
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

long long CpuNanoseconds(pid_t pid)
{
    long long total = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    // With an error code, a missing directory gives an empty loop and a total of 0.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "schedstat");
        long long onCpu = 0;
        // The first number in schedstat is the time on the CPU. A thread that has ended since the
        // listing adds nothing.
        if (stat >> onCpu) {
            total += onCpu;
        }
    }
    return total;
}
