// SPDX-License-Identifier: MIT
// burning-ship-bench: every benchmark of the project in one run on one thread, repeated, then the
// table of medians and of how many times faster than the straightforward loop each one ran.
#include "benchmarks.h"
#include "median_report.h"

#include "main_window_in_memory.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Repetitions and their aggregates unless the command line says otherwise.
    std::string repetitions = "--benchmark_repetitions=10";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args{argv[0], repetitions.data(), aggregates.data()};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    const MainWindowInMemory window;
    RegisterClickBenchmarks(window.Form());
    const std::string reference = RegisterKernelBenchmarks(window.Form());
    MedianReport report(reference, RegisterViewBenchmarks());
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return 0;
}
