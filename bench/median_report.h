// SPDX-License-Identifier: MIT
// The display report that the command line chooses (--benchmark_format, --benchmark_color), and
// after a console one a table of the medians and of how many times faster than a reference
// benchmark each one ran. JSON and CSV reports stay as Google Benchmark writes them.
#pragma once

#include "benchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class MedianReport : public benchmark::BenchmarkReporter {
public:
    // reference: the name of the benchmark that the ratios divide.
    // reference: the name of the benchmark that the ratios divide; rows named by one of others'
    // prefixes divide that one's reference instead.
    explicit MedianReport(std::string reference, std::vector<RowReference> others = {});

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& reports) override;
    void Finalize() override;

private:
    void PrintRatios() const;
    [[nodiscard]] const std::string& ReferenceOf(const std::string& name) const;

    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    std::string reference_;
    std::vector<RowReference> others_;
    std::vector<std::pair<std::string, double>> medians_; // name, milliseconds
};
