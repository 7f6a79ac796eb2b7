#include "median_report.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

void MedianReport::ReportRuns(const std::vector<Run>& reports)
{
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            medians_.emplace_back(run.run_name.function_name, seconds * 1e3);
        }
    }
}

void MedianReport::PrintRatios()
{
    const auto reference =
        std::find_if(medians_.begin(), medians_.end(),
                     [this](const auto& median) { return median.first == reference_; });
    std::ostream& out = GetOutputStream();
    out << "\nMedians of real time; ratio = " << reference_ << " / this\n";
    for (const auto& [name, milliseconds] : medians_) {
        char line[160];
        if (reference != medians_.end()) {
            std::snprintf(line, sizeof line, "%-48s %10.3f ms %8.2fx\n", name.c_str(), milliseconds,
                          reference->second / milliseconds);
        } else {
            std::snprintf(line, sizeof line, "%-48s %10.3f ms\n", name.c_str(), milliseconds);
        }
        out << line;
    }
}
