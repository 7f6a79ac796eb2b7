// SPDX-License-Identifier: MIT
#include "toolkit/surface.h"

#include <algorithm>
#include <stdexcept>

namespace toolkit {

namespace {

std::size_t Area(int width, int height)
{
    if (width < 0 || height < 0) {
        throw std::invalid_argument("surface size must not be negative");
    }
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

} // namespace

Surface::Surface(int width, int height, Pixel background)
    : width_(width), height_(height), background_(background),
      pixels_(Area(width, height), background), dirty_(Bounds())
{}

void Surface::Resize(int width, int height)
{
    if (width == width_ && height == height_) {
        return;
    }
    std::vector<Pixel> resized(Area(width, height), background_);
    const int keepWidth = std::min(width, width_);
    const int keepHeight = std::min(height, height_);
    for (int y = 0; y < keepHeight; ++y) {
        const auto from = pixels_.begin() + static_cast<std::ptrdiff_t>(Index(0, y));
        const auto to = resized.begin() + static_cast<std::ptrdiff_t>(y) * width;
        std::copy_n(from, keepWidth, to);
    }
    pixels_ = std::move(resized);
    width_ = width;
    height_ = height;
    dirty_ = Bounds();
}

void Surface::SetPixel(int x, int y, Pixel pixel)
{
    if (!Bounds().Contains(x, y)) {
        return;
    }
    pixels_[Index(x, y)] = pixel;
    dirty_ = dirty_.Union({x, y, x + 1, y + 1});
}

void Surface::Fill(const Rect& rect, Pixel pixel)
{
    const Rect clipped = rect.Intersect(Bounds());
    if (clipped.IsEmpty()) {
        return;
    }
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(Index(clipped.left, y));
        std::fill_n(row, clipped.Width(), pixel);
    }
    dirty_ = dirty_.Union(clipped);
}

void Surface::Blend(int x, int y, Pixel pixel, unsigned coverage)
{
    if (!Bounds().Contains(x, y) || coverage == 0) {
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
