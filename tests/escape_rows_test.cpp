// SPDX-License-Identifier: MIT
// Many rows at once: every row once, with the counts of the definition, whatever the number of
// threads and the x87 mode each thread has; a write that throws stops the drawing.
#include "fractal/escape_rows.h"
#include "fractal/extended_precision.h"
#include "kernel_reference.h"
#include "parallel/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Grid offsets beyond the picture's reach on every side, at 1,270 x 1,001 points.
constexpr int kLeft = -635;
constexpr int kRight = 634;
constexpr int kTop = -500;
constexpr int kBottom = 501;

// The counts of each row of the grid, by the definition, computed once.
const std::vector<Counts>& ExpectedRows()
{
    static const std::vector<Counts> rows = [] {
        const std::vector<double> plane = PlaneXs(kLeft, kRight);
        std::vector<Counts> expected;
        for (int y = kTop; y < kBottom; ++y) {
            expected.push_back(ReferenceCounts(plane, GuardedPlaneY(y)));
        }
        return expected;
    }();
    return rows;
}

// Each row of [top, bottom) through ForEachRow on pool, and how many times each was written.
struct Drawing {
    std::vector<Counts> rows;
    std::vector<std::atomic<int>> writes;
};

void Draw(parallel::Pool& pool, int top, int bottom, Drawing& drawing)
{
    drawing.rows.assign(static_cast<std::size_t>(bottom - top), Counts{});
    drawing.writes = std::vector<std::atomic<int>>(drawing.rows.size());
    fractal::EscapeRows rows(kLeft, kRight);
    rows.ForEachRow(
        top, bottom,
        [&](int y, std::span<const std::uint8_t> counts) {
            const auto row = static_cast<std::size_t>(y - top);
            drawing.rows[row].assign(counts.begin(), counts.end());
            drawing.writes[row].fetch_add(1);
        },
        pool);
}

::testing::AssertionResult EveryRowOnceAsDefined(const Drawing& drawing, int top)
{
    for (std::size_t row = 0; row < drawing.rows.size(); ++row) {
        const int y = top + static_cast<int>(row);
        if (drawing.writes[row].load() != 1) {
            return ::testing::AssertionFailure()
                   << "row " << y << " written " << drawing.writes[row].load() << " times";
        }
        if (drawing.rows[row] != ExpectedRows()[static_cast<std::size_t>(y - kTop)]) {
            return ::testing::AssertionFailure() << "row " << y << " differs from the definition";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(EscapeRowsTest, EveryRowOnceOnAnyNumberOfThreads)
{
    const int all = parallel::UsableCpus();
    for (const int threads : {1, 2, 3, all, all + 3}) {
        parallel::Pool pool(threads - 1);
        // The whole grid, a band of it, and bands fewer rows high than there are threads.
        const std::pair<int, int> bands[] = {{kTop, kBottom}, {-7, 40}, {3, 5}, {-1, 0}};
        for (const auto& [top, bottom] : bands) {
            Drawing drawing;
            Draw(pool, top, bottom, drawing);
            EXPECT_TRUE(EveryRowOnceAsDefined(drawing, top))
                << threads << " threads, rows " << top << " to " << bottom;
        }
    }
}

TEST(EscapeRowsTest, NoRowsAndNoColumns)
{
    parallel::Pool pool(2);
    int calls = 0;
    fractal::EscapeRows rows(0, 100);
    rows.ForEachRow(
        5, 5, [&](int, std::span<const std::uint8_t>) { ++calls; }, pool);
    rows.ForEachRow(
        5, -5, [&](int, std::span<const std::uint8_t>) { ++calls; }, pool);
    EXPECT_EQ(calls, 0);
    std::atomic<int> empty{0};
    fractal::EscapeRows none(10, 9);
    none.ForEachRow(
        -20, 20,
        [&](int, std::span<const std::uint8_t> counts) {
            if (counts.empty()) {
                empty.fetch_add(1);
            }
        },
        pool);
    EXPECT_EQ(empty.load(), 40);
}

TEST(EscapeRowsTest, ExactPathPointsAsRowByRow)
{
    parallel::Pool pool(3);
    fractal::EscapeRows single(kLeft, kRight);
    for (int y = kTop; y < kBottom; ++y) {
        static_cast<void>(single.Row(y));
    }
    fractal::EscapeRows shared(kLeft, kRight);
    shared.ForEachRow(
        kTop, kBottom, [](int, std::span<const std::uint8_t>) {}, pool);
    EXPECT_EQ(shared.ExactPathPoints(), single.ExactPathPoints());
}

TEST(EscapeRowsTest, AWriteThatThrowsStopsTheRows)
{
    parallel::Pool pool(3);
    std::atomic<int> written{0};
    std::atomic<bool> thrown{false};
    fractal::EscapeRows rows(kLeft, kRight);
    // The other threads write only once the throw has come, however the threads are scheduled:
    // a thread held up before its throw would otherwise see the others take every row.
    const auto write = [&](int y, std::span<const std::uint8_t>) {
        if (y == kTop + 2) {
            thrown.store(true);
            throw std::runtime_error("no room for the row");
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!thrown.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        written.fetch_add(1);
    };
    EXPECT_THROW(rows.ForEachRow(kTop, kBottom, write, pool), std::runtime_error);
    EXPECT_LT(written.load(), (kBottom - kTop) / 2) << "the other threads stopped taking rows";
    Drawing drawing;
    Draw(pool, -3, 9, drawing);
    EXPECT_TRUE(EveryRowOnceAsDefined(drawing, -3)) << "the pool still draws";
}

#if BURNING_SHIP_HARDWARE_EXTENDED
// The x87 control word is each thread's own: workers that a library left at 53 bits, rounding
// toward zero (where the plane's rows come out wrong unguarded), still draw the definition's
// picture, and get their mode back afterwards.
TEST(EscapeRowsTest, EachWorkerSetsItsOwnPrecision)
{
    constexpr std::uint16_t kDouble = 0x0E7F; // 53-bit significand, round toward zero
    constexpr int kThreads = 4;
    parallel::Pool pool(kThreads - 1);
    // Every worker at once, so that each sets or reads its own thread's control word.
    const auto onEveryThread = [&](auto&& what) {
        std::atomic<int> arrived{0};
        const int ran = pool.Run(kThreads, [&](int worker) {
            what(worker);
            arrived.fetch_add(1);
            while (arrived.load() < kThreads) {
                std::this_thread::yield();
            }
        });
        ASSERT_EQ(ran, kThreads);
    };
    const std::uint16_t callerMode = fractal::ExtendedPrecision::ControlWord();
    onEveryThread([&](int) { fractal::ExtendedPrecision::SetControlWord(kDouble); });

    Drawing drawing;
    Draw(pool, kTop, kBottom, drawing);
    EXPECT_TRUE(EveryRowOnceAsDefined(drawing, kTop));

    std::vector<std::uint16_t> modes(kThreads);
    onEveryThread([&](int worker) {
        modes[static_cast<std::size_t>(worker)] = fractal::ExtendedPrecision::ControlWord();
    });
    fractal::ExtendedPrecision::SetControlWord(callerMode);
    for (int worker = 0; worker < kThreads; ++worker) {
        EXPECT_EQ(modes[static_cast<std::size_t>(worker)], kDouble) << "worker " << worker;
    }
}
#endif

} // namespace
