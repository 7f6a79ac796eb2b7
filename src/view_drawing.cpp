// SPDX-License-Identifier: MIT
#include "view_drawing.h"

#include "fractal/view_rows.h"
#include "parallel/pool.h"
#include "picture_colors.h"
#include "toolkit/canvas.h"
#include "toolkit/form.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace toolkit;

namespace {

// Rows of a drawing's first band: few, so that a band of a deep view comes soon. A band done
// within kQuickBand doubles the next, up to kMostBandRows: a view that draws quickly then goes in
// bands that keep every thread busy and hold the interior's squares whole, and costs fewer
// hand-overs to the event loop. A drawing abandoned stops within a row either way.
constexpr int kFirstBandRows = 8;
constexpr int kMostBandRows = 128;
constexpr std::chrono::milliseconds kQuickBand{8};

const IndexedColors& ViewColors()
{
    static const IndexedColors colors(kViewColors);
    return colors;
}

// Where a drawing goes on the canvas: its grid centre, and the grid points the canvas shows.
struct Placement {
    int halfWidth = 0;
    int halfHeight = 0;
    Rect grid;
};

Placement PlacementOf(TCanvas& canvas)
{
    Placement placement{canvas.Width() / 2, canvas.Height() / 2, {}};
    const Rect grid{0, 0, 2 * placement.halfWidth + 1, 2 * placement.halfHeight + 1};
    placement.grid = grid.Intersect(canvas.ClipRect());
    return placement;
}

// Black wherever the canvas shows no grid point: beyond the grid, as the button leaves it.
void ClearBeyondGrid(TCanvas& canvas, const Rect& grid)
{
    canvas.Brush.Color = clBlack;
    const Rect clip = canvas.ClipRect();
    if (grid.IsEmpty()) {
        canvas.FillRect(clip);
        return;
    }
    for (const Rect& part : clip.Outside(grid)) {
        canvas.FillRect(part);
    }
}

void ToIndices(std::span<const fractal::StepCount> counts, int stepCap,
               std::span<std::uint8_t> indices)
{
    std::ranges::transform(counts, indices.begin(), [stepCap](fractal::StepCount count) {
        return fractal::ShadeIndex(count, stepCap);
    });
}

// What the drawing's thread throws out of a row to stop a drawing that is no longer wanted.
struct Abandoned {};

// A view of more than kPreviewStepCap steps, whose drawing may take seconds, shows a preview
// first, one point in kPreview x kPreview: the whole picture takes shape in about a sixtieth of
// the drawing's time, and the bands then replace it row by row.
constexpr int kPreviewStepCap = 1024;
constexpr int kPreview = 8;
constexpr int kPreviewBlocks = 8;

// The preview block of a grid offset: the coarser view's point whose block holds it.
int PreviewBlock(int offset)
{
    return fractal::CoarserOffset(offset, kPreview);
}

// Colour indices of the grid offsets firstX .. lastX by firstY .. lastY, each that of its block's
// centre. The centres are points of the coarser view, the view's own points, so each shows its
// own colour already.
template <class Wanted>
std::vector<std::uint8_t> PreviewIndices(const fractal::View& view, int firstX, int lastX,
                                         int firstY, int lastY, parallel::Pool& pool,
                                         const Wanted& wanted)
{
    const int left = PreviewBlock(firstX);
    fractal::ViewRows blocks(fractal::Coarser(view, kPreview), left, PreviewBlock(lastX));
    const int columns = lastX - firstX + 1;
    const int rows = lastY - firstY + 1;
    const auto width = static_cast<std::size_t>(columns);
    std::vector<std::uint8_t> indices(width * static_cast<std::size_t>(rows));
    blocks.ForEachRow(
        PreviewBlock(firstY), PreviewBlock(lastY) + 1,
        [&](int block, std::span<const fractal::StepCount> counts) {
            if (!wanted()) {
                throw Abandoned{};
            }
            std::vector<std::uint8_t> row(width);
            for (std::size_t x = 0; x < width; ++x) {
                const auto i =
                    static_cast<std::size_t>(PreviewBlock(firstX + static_cast<int>(x)) - left);
                row[x] = fractal::ShadeIndex(counts[i], view.stepCap);
            }
            const int top = std::max(firstY, (block * kPreview) - (kPreview / 2));
            const int bottom = std::min(lastY, (block * kPreview) + (kPreview / 2) - 1);
            for (int y = top; y <= bottom; ++y) {
                std::ranges::copy(row, indices.begin() +
                                           static_cast<std::ptrdiff_t>(
                                               static_cast<std::size_t>(y - firstY) * width));
            }
        },
        pool);
    return indices;
}

} // namespace

// What the drawing's thread shares with its owner, and outlives either.
struct ViewDrawing::Shared {
    // The drawing wanted now; a thread whose drawing has another number stops.
    std::atomic<unsigned> generation{0};
    // Guards application, which is null once the owner is gone.
    std::mutex mutex;
    TApplication* application = nullptr;
    ViewDrawing* owner = nullptr; // read on the event loop's thread only, while generation holds
};

// Rows top .. top + rows - 1 of the grid area, as colour indices; or a preview of them, which
// leaves them to be drawn.
struct ViewDrawing::Band {
    Rect area;
    std::vector<std::uint8_t> indices;
    bool preview = false;
};

template <class Call> void ViewDrawing::Post(const std::shared_ptr<Shared>& shared, Call&& call)
{
    const std::lock_guard lock(shared->mutex);
    if (shared->application != nullptr) {
        shared->application->QueueAsyncCall(std::forward<Call>(call));
    }
}

void ViewDrawing::PostBand(const std::shared_ptr<Shared>& shared, unsigned generation,
                           std::shared_ptr<const Band> band)
{
    Post(shared, [shared, generation, band = std::move(band)] {
        if (shared->generation.load() == generation) {
            shared->owner->Present(*band);
        }
    });
}

ViewDrawing::ViewDrawing(TPaintBox& box, TApplication& application)
    : box_(box), application_(application), shared_(std::make_shared<Shared>())
{
    shared_->application = &application_;
    shared_->owner = this;
}

ViewDrawing::~ViewDrawing()
{
    shared_->generation.fetch_add(1);
    const std::lock_guard lock(shared_->mutex);
    shared_->application = nullptr;
}

void ViewDrawing::Abandon()
{
    generation_ = shared_->generation.fetch_add(1) + 1;
    drawing_ = false;
}

int ViewDrawing::PercentDone() const
{
    return rowsTotal_ == 0 ? 100 : rowsDone_ * 100 / rowsTotal_;
}

void ViewDrawing::Draw(const fractal::View& view)
{
    Abandon();
    TCanvas& canvas = *box_.Canvas();
    const Placement placement = PlacementOf(canvas);
    ClearBeyondGrid(canvas, placement.grid);
    const Rect area = placement.grid;
    rowsTotal_ = area.IsEmpty() ? 0 : area.Height();
    rowsDone_ = 0;
    if (area.IsEmpty()) {
        return;
    }
    if (view.stepCap <= kQuickStepCap) {
        fractal::ViewRows rows(view, area.left - placement.halfWidth,
                               area.right - 1 - placement.halfWidth);
        // Several threads at once, each row into its own pixels.
        const CanvasRows pixels = canvas.Rows(area);
        rows.ForEachRow(area.top - placement.halfHeight, area.bottom - placement.halfHeight,
                        [&](int y, std::span<const fractal::StepCount> counts) {
                            std::vector<std::uint8_t> indices(counts.size());
                            ToIndices(counts, view.stepCap, indices);
                            pixels.SetPixels(area.left, placement.halfHeight + y, indices,
                                             ViewColors());
                        });
        rowsDone_ = rowsTotal_;
        return;
    }
    drawing_ = true;
    std::thread([shared = shared_, generation = generation_, view, area, placement] {
        const auto wanted = [&] { return shared->generation.load() == generation; };
        try {
            // A pool of the thread's own: the process's ends at exit, perhaps while this
            // thread still runs.
            parallel::Pool pool(parallel::UsableCpus() - 1);
            fractal::ViewRows rows(view, area.left - placement.halfWidth,
                                   area.right - 1 - placement.halfWidth);
            const auto width = static_cast<std::size_t>(area.Width());
            // The preview in bands of kPreviewBlocks rows of blocks, as the drawing's own bands
            // go, so that an abandoned one stops as soon.
            if (view.stepCap > kPreviewStepCap) {
                const int firstY = area.top - placement.halfHeight;
                const int lastY = area.bottom - 1 - placement.halfHeight;
                for (int block = PreviewBlock(firstY); block <= PreviewBlock(lastY) && wanted();
                     block += kPreviewBlocks) {
                    const int top = std::max(firstY, (block * kPreview) - (kPreview / 2));
                    const int bottom =
                        std::min(lastY, ((block + kPreviewBlocks) * kPreview) - (kPreview / 2) - 1);
                    auto preview = std::make_shared<Band>();
                    preview->area = {area.left, top + placement.halfHeight, area.right,
                                     bottom + 1 + placement.halfHeight};
                    preview->preview = true;
                    preview->indices = PreviewIndices(view, area.left - placement.halfWidth,
                                                      area.right - 1 - placement.halfWidth, top,
                                                      bottom, pool, wanted);
                    PostBand(shared, generation, std::move(preview));
                }
            }
            int bandRows = kFirstBandRows;
            for (int top = area.top; top < area.bottom && wanted();) {
                const auto started = std::chrono::steady_clock::now();
                auto band = std::make_shared<Band>();
                band->area = {area.left, top, area.right, std::min(top + bandRows, area.bottom)};
                band->indices.resize(width * static_cast<std::size_t>(band->area.Height()));
                rows.ForEachRow(
                    top - placement.halfHeight, band->area.bottom - placement.halfHeight,
                    [&](int y, std::span<const fractal::StepCount> counts) {
                        if (!wanted()) {
                            throw Abandoned{};
                        }
                        const auto row = static_cast<std::size_t>(placement.halfHeight + y - top);
                        ToIndices(counts, view.stepCap,
                                  std::span(band->indices).subspan(row * width, width));
                    },
                    pool);
                top = band->area.bottom;
                PostBand(shared, generation, std::move(band));
                if (std::chrono::steady_clock::now() - started < kQuickBand) {
                    bandRows = std::min(2 * bandRows, kMostBandRows);
                }
            }
        } catch (const Abandoned&) {
            // A newer drawing took its place.
        } catch (...) {
            // The event loop reports it as it reports an event's failure.
            Post(shared, [shared, generation, error = std::current_exception()] {
                if (shared->generation.load() == generation) {
                    std::rethrow_exception(error);
                }
            });
        }
    }).detach();
}

void ViewDrawing::Present(const Band& band)
{
    TCanvas& canvas = *box_.Canvas();
    const CanvasRows pixels = canvas.Rows(band.area);
    const auto width = static_cast<std::size_t>(band.area.Width());
    for (int y = band.area.top; y < band.area.bottom; ++y) {
        const auto row = static_cast<std::size_t>(y - band.area.top);
        pixels.SetPixels(band.area.left, y, std::span(band.indices).subspan(row * width, width),
                         ViewColors());
    }
    rowsDone_ += band.preview ? 0 : band.area.Height();
    if (rowsDone_ >= rowsTotal_) {
        drawing_ = false;
    }
    if (OnProgress) {
        OnProgress();
    }
}

PixelImage ViewDrawing::Shown() const
{
    const Surface* surface = box_.Parent() == nullptr ? nullptr : &box_.Parent()->ClientSurface();
    if (surface == nullptr) {
        return {};
    }
    const Rect shown = box_.BoundsRect().Intersect(surface->Bounds());
    if (shown.IsEmpty()) {
        return {};
    }
    PixelImage image{shown.Width(), shown.Height(), {}};
    image.pixels.reserve(static_cast<std::size_t>(image.width) *
                         static_cast<std::size_t>(image.height));
    for (int y = shown.top; y < shown.bottom; ++y) {
        for (int x = shown.left; x < shown.right; ++x) {
            image.pixels.push_back(surface->At(x, y));
        }
    }
    return image;
}

void ViewDrawing::ShowMoved(const PixelImage& picture, int dx, int dy)
{
    TCanvas& canvas = *box_.Canvas();
    const Rect clip = canvas.ClipRect();
    if (clip.IsEmpty()) {
        return;
    }
    const CanvasRows pixels = canvas.Rows(clip);
    std::vector<TColor> row(static_cast<std::size_t>(clip.Width()));
    for (int y = clip.top; y < clip.bottom; ++y) {
        const int sourceY = y - dy;
        for (int x = clip.left; x < clip.right; ++x) {
            const int sourceX = x - dx;
            const bool inside =
                sourceX >= 0 && sourceX < picture.width && sourceY >= 0 && sourceY < picture.height;
            row[static_cast<std::size_t>(x - clip.left)] =
                inside ? ToColor(picture.pixels[static_cast<std::size_t>(sourceY) *
                                                    static_cast<std::size_t>(picture.width) +
                                                static_cast<std::size_t>(sourceX)])
                       : clBlack;
        }
        pixels.SetPixels(clip.left, y, row);
    }
}

std::string ViewStatus(const fractal::View& view)
{
    const double scale = fractal::ToDouble(view.scale);
    const double x = fractal::ToDouble(view.originX);
    const double y = fractal::ToDouble(view.originY);
    // Enough digits in the origin to tell apart the views a pixel apart, and no more.
    const double largest = std::max({std::fabs(x), std::fabs(y), scale});
    const int digits =
        std::clamp(static_cast<int>(std::ceil(std::log10(largest / scale))) + 1, 3, 17);
    std::array<char, 160> text{};
    const int length = std::snprintf(text.data(), text.size(), "scale %.4g  (%.*g, %.*g)  %d steps",
                                     scale, digits, x, digits, y, view.stepCap);
    return {text.data(),
            static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(text.size()) - 1))};
}
