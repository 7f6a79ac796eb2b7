// SPDX-License-Identifier: MIT
#include "toolkit/surface.h"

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
    width_ = width;
    height_ = height;
    Reshape();
    dirty_ = Bounds();
}

void Surface::SetContentArea(const Rect& area)
{
    content_ = area;
    Reshape();
}

void Surface::Reshape()
{
    Rect extent = content_.Intersect(Bounds());
    if (extent.IsEmpty()) {
        extent = {};
    }
    if (extent == extent_) {
        return;
    }
    std::vector<Pixel> reshaped(Area(extent), background_);
    const Rect keep = extent.Intersect(extent_);
    for (int y = keep.top; y < keep.bottom; ++y) {
        const auto from = pixels_.begin() + static_cast<std::ptrdiff_t>(Index(keep.left, y));
        const auto to = reshaped.begin() +
                        static_cast<std::ptrdiff_t>(y - extent.top) * extent.Width() +
                        (keep.left - extent.left);
        std::copy_n(from, keep.Width(), to);
    }
    pixels_ = std::move(reshaped);
    // What left the extent now shows the background.
    dirty_ = dirty_.Union(extent_.Intersect(Bounds()));
    extent_ = extent;
}

Pixel Surface::At(int x, int y) const
{
    return extent_.Contains(x, y) ? pixels_[Index(x, y)] : background_;
}

std::array<Rect, 4> Surface::OutsideExtent(const Rect& area) const
{
    const Rect clipped = area.Intersect(Bounds());
    const Rect inner = clipped.Intersect(extent_);
    if (inner.IsEmpty()) {
        return {clipped, Rect{}, Rect{}, Rect{}};
    }
    return {Rect{clipped.left, clipped.top, clipped.right, inner.top},
            Rect{clipped.left, inner.bottom, clipped.right, clipped.bottom},
            Rect{clipped.left, inner.top, inner.left, inner.bottom},
            Rect{inner.right, inner.top, clipped.right, inner.bottom}};
}

void Surface::SetPixel(int x, int y, Pixel pixel)
{
    if (!extent_.Contains(x, y)) {
        return;
    }
    pixels_[Index(x, y)] = pixel;
    dirty_ = dirty_.Union({x, y, x + 1, y + 1});
}

void Surface::Fill(const Rect& rect, Pixel pixel)
{
    const Rect clipped = rect.Intersect(extent_);
    if (clipped.IsEmpty()) {
        return;
    }
    // Rows as wide as the extent lie end to end: one store loop for all of them.
    const auto width = static_cast<std::size_t>(clipped.Width());
    const bool whole = clipped.left == extent_.left && clipped.right == extent_.right;
    const std::size_t runs = whole ? 1 : static_cast<std::size_t>(clipped.Height());
    const std::size_t length = whole ? Area(clipped) : width;
    const auto stride = static_cast<std::size_t>(extent_.Width());
    Pixel* first = pixels_.data() + Index(clipped.left, clipped.top);
    for (std::size_t run = 0; run < runs; ++run) {
        Pixel* const row = first + run * stride;
#pragma omp simd
        for (std::size_t i = 0; i < length; ++i) {
            row[i] = pixel;
        }
    }
    dirty_ = dirty_.Union(clipped);
}

SurfaceRows Surface::WriteRows(const Rect& rect)
{
    const Rect clipped = rect.Intersect(extent_);
    if (clipped.IsEmpty()) {
        return {};
    }
    dirty_ = dirty_.Union(clipped);
    return {clipped, pixels_.data() + Index(clipped.left, clipped.top),
            static_cast<std::size_t>(extent_.Width())};
}

void Surface::Blend(int x, int y, Pixel pixel, unsigned coverage)
{
    if (!extent_.Contains(x, y) || coverage == 0) {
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
