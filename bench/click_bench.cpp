// SPDX-License-Identifier: MIT
// The whole click (clear, compute, write the pixels) on the in-memory back end at the stored client
// size and at 1920 x 1080, on one thread and on all (and on all after a pause, as a person clicks);
// beside it the click as it first read, the
// click without each of its ways in, and its clearing and writing alone.
#include "Unit1.h"
#include "backends/memory/memory_widget_set.h"
#include "benchmarks.h"
#include "fractal/burning_ship.h"
#include "fractal/escape_rows.h"
#include "fractal/extended_precision.h"
#include "fractal/row_kernel.h"
#include "parallel/pool.h"
#include "picture_colors.h"
#include "toolkit/application.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using toolkit::Rect;
using toolkit::TCanvas;
using toolkit::TColor;

// The program's main window on the in-memory back end at a client size.
class Window {
public:
    Window(int width, int height)
    {
        toolkit::RequireDerivedFormResource = true;
        app_.CreateForm(form_);
        form_->Show();
        dynamic_cast<toolkit::MemoryFormPeer&>(*form_->Peer()).Resize(width, height);
    }

    [[nodiscard]] TForm1& Form() const { return *form_; }
    [[nodiscard]] TCanvas& Canvas() const { return *form_->PaintBox1->Canvas(); }

    // The click's first steps: the paint area cleared, then the grid's rectangle on the canvas.
    [[nodiscard]] Rect Clear() const
    {
        Canvas().Brush.Color = toolkit::clBlack;
        Canvas().Rectangle(0, 0, form_->PaintBox1->Width(), form_->PaintBox1->Height());
        return {0, 0, 2 * (Canvas().Width() / 2) + 1, 2 * (Canvas().Height() / 2) + 1};
    }

private:
    toolkit::TApplication app_{std::make_unique<toolkit::MemoryWidgetSet>()};
    TForm1* form_ = nullptr;
};

// Writes a row of counts whose first point has pixel x, row by row or pixel by pixel.
void WriteRow(TCanvas& canvas, int x, int y, std::span<const std::uint8_t> counts, bool asRow)
{
    if (asRow) {
        std::vector<TColor> pixels(counts.size());
        for (std::size_t i = 0; i < counts.size(); ++i) {
            pixels[i] = kPictureColors.at(counts[i]);
        }
        canvas.SetPixels(x, y, pixels);
        return;
    }
    for (const std::uint8_t k : counts) {
        if (const TColor color = kPictureColors.at(k); color != toolkit::clNone) {
            canvas.SetPixel(x, y, color);
        }
        ++x;
    }
}

// The click's steps, with its only-the-shown-points and row writes each on or off.
void ClickVariant(const Window& window, bool shownOnly, bool rowWrites)
{
    Rect grid = window.Clear();
    const int halfWidth = grid.right / 2;
    const int halfHeight = grid.bottom / 2;
    if (shownOnly) {
        grid = grid.Intersect(window.Canvas().ClipRect());
    }
    if (grid.IsEmpty()) {
        return;
    }
    fractal::EscapeRows rows(grid.left - halfWidth, grid.right - 1 - halfWidth);
    for (int y = grid.top; y < grid.bottom; ++y) {
        WriteRow(window.Canvas(), grid.left, y, rows.Row(y - halfHeight), rowWrites);
    }
}

// How many points of the click's grid go to the exact path.
double ExactPathPoints(const Window& window)
{
    const Rect grid = window.Clear();
    const Rect shown = grid.Intersect(window.Canvas().ClipRect());
    fractal::EscapeRows rows(shown.left - grid.right / 2, shown.right - 1 - grid.right / 2);
    for (int y = shown.top; y < shown.bottom; ++y) {
        static_cast<void>(rows.Row(y - grid.bottom / 2));
    }
    return static_cast<double>(rows.ExactPathPoints());
}

// The whole click on this many of the process's threads (0: all of them).
void ClickOn(benchmark::State& state, int width, int height, int threads)
{
    const Window window(width, height);
    parallel::Pool& pool = parallel::Pool::Process();
    pool.SetLimit(threads);
    window.Form().Button1->Click(); // the pool's threads made before the timing
    for (auto _ : state) {
        window.Form().Button1->Click();
        benchmark::DoNotOptimize(window.Form().ClientSurface().KeptPixels().data());
    }
    state.counters["threads"] = pool.Threads();
    pool.SetLimit(0);
    state.counters["exact_path_points"] = ExactPathPoints(window);
}

void Click(benchmark::State& state, int width, int height)
{
    ClickOn(state, width, height, 1);
}

void ClickAllCores(benchmark::State& state, int width, int height)
{
    ClickOn(state, width, height, 0);
}

// The whole click with the portable fast path in place of the fastest, as on a CPU without AVX2.
void ClickPortable(benchmark::State& state, int width, int height)
{
    if (!fractal::ForceRowPath(fractal::RowPath::Portable)) {
        state.SkipWithError("no portable fast path in this build");
        return;
    }
    Click(state, width, height);
    fractal::ForceRowPath(fractal::RowPath::Fastest);
}

// A click on all threads as a person makes it: after the pool's workers have gone to sleep.
void ClickAllCoresAfterIdle(benchmark::State& state, int width, int height)
{
    const Window window(width, height);
    window.Form().Button1->Click();
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.ResumeTiming();
        window.Form().Button1->Click();
        benchmark::DoNotOptimize(window.Form().ClientSurface().KeptPixels().data());
    }
    state.counters["threads"] = parallel::Pool::Process().Threads();
}

void ClickEveryGridPoint(benchmark::State& state, int width, int height)
{
    const Window window(width, height);
    for (auto _ : state) {
        ClickVariant(window, false, true);
    }
}

void ClickPixelByPixel(benchmark::State& state, int width, int height)
{
    const Window window(width, height);
    for (auto _ : state) {
        ClickVariant(window, true, false);
    }
}

// The click as it first read: EscapeCount point after point over the whole grid.
void ClickStraightforward(benchmark::State& state, int width, int height)
{
    const Window window(width, height);
    for (auto _ : state) {
        const Rect grid = window.Clear();
        const int halfWidth = grid.right / 2;
        const int halfHeight = grid.bottom / 2;
        const fractal::ExtendedPrecision precision;
        for (int y = -halfHeight; y <= halfHeight; ++y) {
            for (int x = -halfWidth; x <= halfWidth; ++x) {
                const auto count = static_cast<std::size_t>(fractal::EscapeCount(x, y));
                if (const TColor color = kPictureColors.at(count); color != toolkit::clNone) {
                    window.Canvas().SetPixel(halfWidth + x, halfHeight + y, color);
                }
            }
        }
    }
}

// The click's clearing and row writes alone, from counts computed beforehand.
void ClearAndWritesOnly(benchmark::State& state, int width, int height)
{
    const Window window(width, height);
    const Rect grid = window.Clear();
    const Rect shown = grid.Intersect(window.Canvas().ClipRect());
    fractal::EscapeRows rows(shown.left - grid.right / 2, shown.right - 1 - grid.right / 2);
    std::vector<std::vector<std::uint8_t>> counts;
    for (int y = shown.top; y < shown.bottom; ++y) {
        const std::span<const std::uint8_t> row = rows.Row(y - grid.bottom / 2);
        counts.emplace_back(row.begin(), row.end());
    }
    const toolkit::IndexedColors colors(kPictureColors);
    for (auto _ : state) {
        static_cast<void>(window.Clear());
        const toolkit::CanvasRows pixels = window.Canvas().Rows(shown);
        for (std::size_t row = 0; row < counts.size(); ++row) {
            pixels.SetPixels(shown.left, shown.top + static_cast<int>(row), counts[row], colors);
        }
    }
}

// The click's clearing alone.
void ClearOnly(benchmark::State& state, int width, int height)
{
    const Window window(width, height);
    for (auto _ : state) {
        static_cast<void>(window.Clear());
    }
}

} // namespace

void RegisterClickBenchmarks(const TForm1& window)
{
    const int width = window.ClientWidth();
    const int height = window.ClientHeight();
    const std::string stored = SizeName(width, height);
    // A full-HD client area beside the stored one: a grid mostly outside the paint area.
    const int wideWidth = 1920;
    const int wideHeight = 1080;
    const std::string wide = SizeName(wideWidth, wideHeight);
    const auto add = [](const std::string& name, void (*run)(benchmark::State&, int, int), int w,
                        int h) {
        benchmark::RegisterBenchmark(name.c_str(), run, w, h)->Unit(benchmark::kMillisecond);
    };
    add("click/" + stored, Click, width, height);
    add("click/" + wide, Click, wideWidth, wideHeight);
    add("click_portable/" + stored, ClickPortable, width, height);
    add("click_all_cores/" + stored, ClickAllCores, width, height);
    add("click_all_cores/" + wide, ClickAllCores, wideWidth, wideHeight);
    add("click_all_cores_after_idle/" + stored, ClickAllCoresAfterIdle, width, height);
    add("click_as_it_first_read/" + stored, ClickStraightforward, width, height);
    add("click_every_grid_point/" + stored, ClickEveryGridPoint, width, height);
    add("click_every_grid_point/" + wide, ClickEveryGridPoint, wideWidth, wideHeight);
    add("click_pixel_by_pixel_writes/" + stored, ClickPixelByPixel, width, height);
    add("click_clear_and_writes_only/" + stored, ClearAndWritesOnly, width, height);
    add("click_clear_only/" + stored, ClearOnly, width, height);
}
