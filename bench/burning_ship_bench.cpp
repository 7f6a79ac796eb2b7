// One run times the straightforward 80-bit loop over the stored window's grid (the reference),
// the project's kernel and its ways in over the same grid, and the whole click on the in-memory
// back end. All on one thread.
#include "backends/memory/memory_widget_set.h"
#include "median_report.h"
#include "src/Unit1.h"
#include "src/fractal/avx2_kernel.h"
#include "src/fractal/burning_ship.h"
#include "src/fractal/escape_rows.h"
#include "src/fractal/exact_kernel.h"
#include "src/fractal/extended_precision.h"
#include "toolkit/application.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using Counts = std::vector<std::uint8_t>;

// The stored window's client size 864 x 687 gives a grid of 865 x 687 points.
constexpr int kHalfWidth = 432;
constexpr int kHalfHeight = 343;
constexpr std::size_t kGridPoints = (2 * kHalfWidth + 1) * (2 * kHalfHeight + 1);
// The paint area, where the click's pixels land.
constexpr int kPaintWidth = 816;
constexpr int kPaintHeight = 632;

#if BURNING_SHIP_HARDWARE_EXTENDED
// The picture's definition as it reads: one point after another, every operation in 80-bit x87.
void StraightforwardGrid(Counts& counts)
{
    const ExtendedPrecision precision;
    std::size_t i = 0;
    for (int y = -kHalfHeight; y <= kHalfHeight; ++y) {
        for (int x = -kHalfWidth; x <= kHalfWidth; ++x) {
            const double cx = static_cast<double>(x * 0.005L - 0.2L);
            const double cy = static_cast<double>(y * 0.005L - 0.3L);
            double zx = 0.0;
            double zy = 0.0;
            int k = 0;
            while (static_cast<long double>(zx) * zx + static_cast<long double>(zy) * zy < 16.0L &&
                   k < 30) {
                const long double nextX =
                    static_cast<long double>(zx) * zx - static_cast<long double>(zy) * zy + cx;
                const long double nextY = 2.0L * std::fabs(static_cast<long double>(zy) * zx) + cy;
                zx = static_cast<double>(nextX);
                zy = static_cast<double>(nextY);
                ++k;
            }
            counts[i++] = static_cast<std::uint8_t>(k);
        }
    }
}
#endif

// The plane coordinates of the grid's columns and rows, as the picture rounds them.
struct Plane {
    std::vector<double> x;
    std::vector<double> y;
};

Plane GridPlane(int halfWidth, int halfHeight)
{
    const ExtendedPrecision precision;
    Plane plane;
    for (int x = -halfWidth; x <= halfWidth; ++x) {
        plane.x.push_back(PlaneX(x));
    }
    for (int y = -halfHeight; y <= halfHeight; ++y) {
        plane.y.push_back(PlaneY(y));
    }
    return plane;
}

using RowKernel = std::function<void(std::span<const double>, double, std::span<std::uint8_t>)>;

// A kernel row by row over the full grid, its plane coordinates computed beforehand.
void KernelGrid(const Plane& plane, const RowKernel& kernel, Counts& counts)
{
    std::size_t offset = 0;
    for (const double cy : plane.y) {
        kernel(plane.x, cy, std::span(counts).subspan(offset, plane.x.size()));
        offset += plane.x.size();
    }
}

void BM_Straightforward(benchmark::State& state)
{
#if BURNING_SHIP_HARDWARE_EXTENDED
    Counts counts(kGridPoints);
    for (auto _ : state) {
        StraightforwardGrid(counts);
        benchmark::DoNotOptimize(counts.data());
    }
#else
    state.SkipWithError("no 80-bit long double");
#endif
}

// The project's kernel as the click uses it: EscapeRows over a rectangle of grid offsets.
void RowsOver(int xFirst, int xLast, int yFirst, int yLast, benchmark::State& state)
{
    std::size_t exactPath = 0;
    for (auto _ : state) {
        EscapeRows rows(xFirst, xLast);
        for (int y = yFirst; y <= yLast; ++y) {
            benchmark::DoNotOptimize(rows.Row(y).data());
        }
        exactPath = rows.ExactPathPoints();
    }
    state.counters["exact_path_points"] = static_cast<double>(exactPath);
}

void BM_KernelFullGrid(benchmark::State& state)
{
    RowsOver(-kHalfWidth, kHalfWidth, -kHalfHeight, kHalfHeight, state);
}

// Way in 1: only the grid points whose pixels land in the paint area.
void BM_KernelShownGrid(benchmark::State& state)
{
    RowsOver(-kHalfWidth, kPaintWidth - 1 - kHalfWidth, -kHalfHeight,
             kPaintHeight - 1 - kHalfHeight, state);
}

void TimeRowKernel(const RowKernel& kernel, benchmark::State& state)
{
    const Plane plane = GridPlane(kHalfWidth, kHalfHeight);
    Counts counts(kGridPoints);
    for (auto _ : state) {
        KernelGrid(plane, kernel, counts);
        benchmark::DoNotOptimize(counts.data());
    }
}

// Way in 2: the x87 exact path with four orbits in flight.
void BM_X87FourInFlight(benchmark::State& state)
{
#if BURNING_SHIP_HARDWARE_EXTENDED
    TimeRowKernel(X87EscapeCounts, state);
#else
    state.SkipWithError("no 80-bit long double");
#endif
}

// Way in 3 alone: the AVX2 fast path, its handed-over points left undone.
void BM_FastPathOnly(benchmark::State& state)
{
#if BURNING_SHIP_AVX2_KERNEL
    if (!CpuHasAvx2Fma()) {
        state.SkipWithError("no AVX2 and FMA");
        return;
    }
    TimeRowKernel(
        [](std::span<const double> cx, double cy, std::span<std::uint8_t> counts) {
            Avx2EscapeCounts(cx.data(), cx.size(), cy, counts.data());
        },
        state);
#else
    state.SkipWithError("no AVX2 kernel in this build");
#endif
}

// Way in 4: software extended arithmetic for every point.
void BM_SoftExtended(benchmark::State& state)
{
    TimeRowKernel(SoftEscapeCounts, state);
}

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

private:
    toolkit::TApplication app_{std::make_unique<toolkit::MemoryWidgetSet>()};
    TForm1* form_ = nullptr;
};

// The whole click: clear, compute, write the pixels.
void BM_Click(benchmark::State& state, int width, int height)
{
    const Window window(width, height);
    for (auto _ : state) {
        window.Form().Button1->Click();
        benchmark::DoNotOptimize(window.Form().ClientSurface().Pixels().data());
    }
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    EscapeRows rows(-halfWidth, std::min(halfWidth, kPaintWidth - 1 - halfWidth));
    for (int y = -halfHeight; y <= std::min(halfHeight, kPaintHeight - 1 - halfHeight); ++y) {
        static_cast<void>(rows.Row(y));
    }
    state.counters["exact_path_points"] = static_cast<double>(rows.ExactPathPoints());
}

// The click without way in 1: the kernel over the whole grid, every write left to the clipping.
void BM_ClickWholeGrid(benchmark::State& state, int width, int height)
{
    const Window window(width, height);
    toolkit::TCanvas* canvas = window.Form().PaintBox1->Canvas();
    for (auto _ : state) {
        canvas->Brush.Color = toolkit::clBlack;
        canvas->Rectangle(0, 0, window.Form().PaintBox1->Width(),
                          window.Form().PaintBox1->Height());
        const int halfWidth = canvas->Width() / 2;
        const int halfHeight = canvas->Height() / 2;
        EscapeRows rows(-halfWidth, halfWidth);
        for (int y = -halfHeight; y <= halfHeight; ++y) {
            int x = -halfWidth;
            for (const int k : rows.Row(y)) {
                if (k < kStepCap) {
                    canvas->SetPixel(halfWidth + x, halfHeight + y,
                                     toolkit::RGBToColor(RedShade(k), 0, 0));
                }
                ++x;
            }
        }
    }
}

// The click as it first read: EscapeCount point by point over the whole grid.
void BM_ClickStraightforward(benchmark::State& state, int width, int height)
{
    const Window window(width, height);
    toolkit::TCanvas* canvas = window.Form().PaintBox1->Canvas();
    for (auto _ : state) {
        canvas->Brush.Color = toolkit::clBlack;
        canvas->Rectangle(0, 0, window.Form().PaintBox1->Width(),
                          window.Form().PaintBox1->Height());
        const int halfWidth = canvas->Width() / 2;
        const int halfHeight = canvas->Height() / 2;
        const ExtendedPrecision precision;
        for (int y = -halfHeight; y <= halfHeight; ++y) {
            for (int x = -halfWidth; x <= halfWidth; ++x) {
                const int k = EscapeCount(x, y);
                if (k < kStepCap) {
                    canvas->SetPixel(halfWidth + x, halfHeight + y,
                                     toolkit::RGBToColor(RedShade(k), 0, 0));
                }
            }
        }
    }
}

// The click's clearing and pixel writes alone, from counts computed beforehand.
void BM_ClickPixelsOnly(benchmark::State& state, int width, int height)
{
    const Window window(width, height);
    toolkit::TCanvas* canvas = window.Form().PaintBox1->Canvas();
    canvas->Rectangle(0, 0, 1, 1);
    const int halfWidth = canvas->Width() / 2;
    const int halfHeight = canvas->Height() / 2;
    const int xLast = std::min(halfWidth, kPaintWidth - 1 - halfWidth);
    const int yLast = std::min(halfHeight, kPaintHeight - 1 - halfHeight);
    std::vector<Counts> counts;
    EscapeRows rows(-halfWidth, xLast);
    for (int y = -halfHeight; y <= yLast; ++y) {
        const auto row = rows.Row(y);
        counts.emplace_back(row.begin(), row.end());
    }
    for (auto _ : state) {
        canvas->Brush.Color = toolkit::clBlack;
        canvas->Rectangle(0, 0, window.Form().PaintBox1->Width(),
                          window.Form().PaintBox1->Height());
        for (std::size_t row = 0; row < counts.size(); ++row) {
            int x = -halfWidth;
            for (const int k : counts[row]) {
                if (k < kStepCap) {
                    canvas->SetPixel(halfWidth + x, static_cast<int>(row),
                                     toolkit::RGBToColor(RedShade(k), 0, 0));
                }
                ++x;
            }
        }
    }
}

void Register()
{
    const auto add = [](const std::string& name, auto function, auto... sizes) {
        benchmark::RegisterBenchmark(name.c_str(), function, sizes...)
            ->Unit(benchmark::kMillisecond);
    };
    add("reference/straightforward_x87_865x687", BM_Straightforward);
    add("kernel/full_grid_865x687", BM_KernelFullGrid);
    add("kernel/shown_grid_816x632", BM_KernelShownGrid);
    add("x87_4_in_flight/865x687", BM_X87FourInFlight);
    add("avx2_fast_path_only/865x687", BM_FastPathOnly);
    add("soft_extended/865x687", BM_SoftExtended);
    for (const auto& [width, height] : {std::pair{864, 687}, {1920, 1080}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        add("click/" + size, BM_Click, width, height);
        add("click_whole_grid/" + size, BM_ClickWholeGrid, width, height);
        add("click_pixels_only/" + size, BM_ClickPixelsOnly, width, height);
    }
    add("click_straightforward/864x687", BM_ClickStraightforward, 864, 687);
}

} // namespace

int main(int argc, char** argv)
{
    // Repetitions and their aggregates unless the command line says otherwise.
    std::vector<char*> args{argv[0]};
    std::string repetitions = "--benchmark_repetitions=10";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    Register();
    MedianReport report("reference/straightforward_x87_865x687");
    benchmark::RunSpecifiedBenchmarks(&report);
    report.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
