// SPDX-License-Identifier: MIT
#include "median_report.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

// Passes each callback on to the wrapped display reporter and, on the way, picks one median per
// benchmark out of the finished runs. The ratios wait for Finalize, because only then are the
// medians of all rows and their references collected.
MedianReport::MedianReport(std::string reference, std::vector<RowReference> others)
    : display_(benchmark::CreateDefaultDisplayReporter()), reference_(std::move(reference)),
      others_(std::move(others))
{}

bool MedianReport::ReportContext(const Context& context)
{
    // A false result keeps the library from running the benchmarks, so the wrapped reporter's
    // answer is handed back.
    return display_->ReportContext(context);
}

void MedianReport::ReportRuns(const std::vector<Run>& reports)
{
    display_->ReportRuns(reports);
    for (const Run& run : reports) {
        // A row run once has no aggregates: its one run is its median.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool once = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (median || once) {
            // The adjusted time is per iteration in the run's own unit: 250 in milliseconds gives
            // 250 / 1e3 = 0.25 s, stored as 250 ms.
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // function_name leaves out suffixes such as /repeats:3, so it equals the registered
            // name that the references are looked up by.
            medians_.emplace_back(run.run_name.function_name, seconds * 1e3);
        }
    }
}

void MedianReport::Finalize()
{
    display_->Finalize();
    // The table is for reading; a JSON or CSV report must stay one document.
    if (dynamic_cast<const benchmark::ConsoleReporter*>(display_.get()) != nullptr) {
        PrintRatios();
    }
}

const std::string& MedianReport::ReferenceOf(const std::string& name) const
{
    for (const RowReference& other : others_) {
        // The first match wins. A reference lacks its rows' prefix, so the second test makes it
        // divide itself and show 1.00x.
        if (name.starts_with(other.prefix) || name == other.reference) {
            return other.reference;
        }
    }
    return reference_;
}

void MedianReport::PrintRatios() const
{
    std::ostream& out = display_->GetOutputStream();
    out << "\nMedians of real time; ratio = " << reference_ << " / this";
    for (const RowReference& other : others_) {
        out << "; " << other.prefix << "*: " << other.reference << " / this";
    }
    out << "\n";
    for (const auto& [name, milliseconds] : medians_) {
        const std::string& referenceName = ReferenceOf(name);
        const auto reference =
            std::find_if(medians_.begin(), medians_.end(),
                         [&](const auto& median) { return median.first == referenceName; });
        char line[160];
        // A reference that did not run, for instance because a filter left it out, has no median,
        // and the row is printed without a ratio.
        if (reference != medians_.end()) {
            std::snprintf(line, sizeof line, "%-48s %10.3f ms %8.2fx\n", name.c_str(), milliseconds,
                          reference->second / milliseconds);
        } else {
            std::snprintf(line, sizeof line, "%-48s %10.3f ms\n", name.c_str(), milliseconds);
        }
        out << line;
    }
}
