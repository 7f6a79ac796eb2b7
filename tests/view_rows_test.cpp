// SPDX-License-Identifier: MIT
// A view's rows shared out between threads: each row once, with the model's counts.
#include "fractal/view_rows.h"
#include "parallel/pool.h"
#include "view_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace view_reference; // NOLINT(google-build-using-namespace)

class ViewRowsTest : public ::testing::TestWithParam<ViewCase> {};

// The rows of the whole run of columns on four threads, against the model's on the sampled ones.
TEST_P(ViewRowsTest, RowsOfTheViewOnThePool)
{
    const ViewCase& view = GetParam();
    const auto& expected = ModelRows(view);
    const std::vector<int> rows = Each(view.rows);
    fractal::ViewRows viewRows(view.view, view.columns.first, view.columns.last);
    parallel::Pool pool(4);
    // The first few sampled rows and those between them.
    const std::size_t sampled = std::min<std::size_t>(rows.size(), 4);
    std::vector<std::vector<fractal::StepCount>> drawn(sampled);
    const int top = view.rows.first;
    viewRows.ForEachRow(
        top, rows[sampled - 1] + 1,
        [&](int y, std::span<const fractal::StepCount> counts) {
            if ((y - top) % view.rows.stride != 0) {
                return;
            }
            auto& row = drawn[static_cast<std::size_t>((y - top) / view.rows.stride)];
            for (std::size_t i = 0; i < counts.size();
                 i += static_cast<std::size_t>(view.columns.stride)) {
                row.push_back(counts[i]);
            }
        },
        pool);
    for (std::size_t j = 0; j < sampled; ++j) {
        ASSERT_TRUE(SameCounts(view, rows[j], expected[j], drawn[j]));
    }
    const std::span<const fractal::StepCount> first = viewRows.Row(rows[0]);
    std::vector<fractal::StepCount> row;
    for (std::size_t i = 0; i < first.size(); i += static_cast<std::size_t>(view.columns.stride)) {
        row.push_back(first[i]);
    }
    EXPECT_TRUE(SameCounts(view, rows[0], expected[0], row));
}

INSTANTIATE_TEST_SUITE_P(Views, ViewRowsTest, ::testing::ValuesIn(kViews),
                         [](const auto& named) { return std::string(named.param.name); });

} // namespace
