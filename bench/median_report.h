// The console report of Google Benchmark, followed by a table of the medians and of how many
// times faster than a reference benchmark each one ran.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

class MedianReport : public benchmark::ConsoleReporter {
public:
    // reference: the name of the benchmark that the ratios divide.
    explicit MedianReport(std::string reference) : reference_(std::move(reference)) {}

    void ReportRuns(const std::vector<Run>& reports) override;
    // Prints the table to the console report's stream.
    void PrintRatios();

private:
    std::string reference_;
    std::vector<std::pair<std::string, double>> medians_; // name, milliseconds
};
