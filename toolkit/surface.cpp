// SPDX-License-Identifier: MIT
#include "toolkit/surface.h"

#include "parallel/pool.h"

#include <algorithm>
#include <stdexcept>

namespace toolkit {

namespace {

void RequireSize(int width, int height)
{
    if (width < 0 || height < 0) {
        throw std::invalid_argument("surface size must not be negative");
    }
}

std::size_t Area(const Rect& rect)
{
    return static_cast<std::size_t>(rect.Width()) * static_cast<std::size_t>(rect.Height());
}

} // namespace

Surface::Surface(int width, int height, Pixel background)
    : width_(width), height_(height), background_(background)
{
    RequireSize(width, height);
    dirty_ = Bounds();
}

void Surface::Resize(int width, int height)
{
    if (width == width_ && height == height_) {
        return;
    }
    RequireSize(width, height);
    Reshape({0, 0, width, height});
    width_ = width;
    height_ = height;
    dirty_ = Bounds();
}

void Surface::SetContentArea(const Rect& area)
{
    content_ = area;
    Reshape(Bounds());
}

// A client larger than kKeptReach keeps the controls' pixels out to its own edges too, as long
// as it is that large: memory stays bounded by the client's size there.
void Surface::Reshape(const Rect& bounds)
{
    const Rect reach = bounds.Union({0, 0, kKeptReach, kKeptReach});
    Rect kept = content_.Intersect({0, 0, reach.right, reach.bottom});
    if (kept.IsEmpty()) {
        kept = {};
    }
    if (kept == kept_) {
        return;
    }
    std::vector<Pixel> reshaped(Area(kept), background_);
    const Rect keep = kept.Intersect(kept_);
    for (int y = keep.top; y < keep.bottom; ++y) {
        const auto from = pixels_.begin() + static_cast<std::ptrdiff_t>(Index(keep.left, y));
        const auto to = reshaped.begin() +
                        static_cast<std::ptrdiff_t>(y - kept.top) * kept.Width() +
                        (keep.left - kept.left);
        std::copy_n(from, keep.Width(), to);
    }
    pixels_ = std::move(reshaped);
    // What left the kept area now shows the background.
    dirty_ = dirty_.Union(kept_.Intersect(Bounds()));
    kept_ = kept;
}

Pixel Surface::At(int x, int y) const
{
    return kept_.Contains(x, y) ? pixels_[Index(x, y)] : background_;
}

std::array<Rect, 4> Surface::OutsideKeptArea(const Rect& area) const
{
    return area.Intersect(Bounds()).Outside(kept_);
}

void Surface::SetPixel(int x, int y, Pixel pixel)
{
    if (!Writable().Contains(x, y)) {
        return;
    }
    pixels_[Index(x, y)] = pixel;
    dirty_ = dirty_.Union({x, y, x + 1, y + 1});
}

void Surface::Fill(const Rect& rect, Pixel pixel)
{
    const Rect clipped = rect.Intersect(Writable());
    if (clipped.IsEmpty()) {
        return;
    }
    const auto width = static_cast<std::size_t>(clipped.Width());
    const auto stride = static_cast<std::size_t>(kept_.Width());
    Pixel* const first = pixels_.data() + Index(clipped.left, clipped.top);
    // Rows as wide as the kept area lie end to end: bands of them are single store loops.
    const bool whole = clipped.left == kept_.left && clipped.right == kept_.right;
    const auto fillRows = [&](int top, int bottom) {
        Pixel* const start = first + static_cast<std::size_t>(top) * stride;
        const std::size_t runs = whole ? 1 : static_cast<std::size_t>(bottom - top);
        const std::size_t length = whole ? static_cast<std::size_t>(bottom - top) * width : width;
        for (std::size_t run = 0; run < runs; ++run) {
            Pixel* const row = start + run * stride;
#pragma omp simd
            for (std::size_t i = 0; i < length; ++i) {
                row[i] = pixel;
            }
        }
    };
    // A fill as large as a cleared picture goes to the process's threads in bands: each core
    // then holds in its cache the rows it may draw next, and the workers are awake for them.
    constexpr std::size_t kShared = std::size_t{1} << 18; // pixels
    constexpr int kBandRows = 16;
    const int rows = clipped.Height();
    if (Area(clipped) < kShared) {
        fillRows(0, rows);
    } else {
        parallel::ForEachBand(parallel::Pool::Process(), 0, rows, kBandRows, fillRows);
    }
    dirty_ = dirty_.Union(clipped);
}

SurfaceRows Surface::WriteRows(const Rect& rect)
{
    const Rect clipped = rect.Intersect(Writable());
    if (clipped.IsEmpty()) {
        return {};
    }
    dirty_ = dirty_.Union(clipped);
    return {clipped, pixels_.data() + Index(clipped.left, clipped.top),
            static_cast<std::size_t>(kept_.Width())};
}

void Surface::Blend(int x, int y, Pixel pixel, unsigned coverage)
{
    if (!Writable().Contains(x, y) || coverage == 0) {
        return;
    }
    const unsigned alpha = std::min(coverage, 255U);
    const Pixel under = pixels_[Index(x, y)];
    Pixel mixed = 0;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const unsigned top = pixel >> shift & 0xFFU;
        const unsigned bottom = under >> shift & 0xFFU;
        mixed |= ((top * alpha + bottom * (255 - alpha) + 127) / 255) << shift;
    }
    SetPixel(x, y, mixed);
}

Rect Surface::TakeDirty()
{
    const Rect dirty = dirty_;
    dirty_ = {};
    return dirty;
}

} // namespace toolkit
