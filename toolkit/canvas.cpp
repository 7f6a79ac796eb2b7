// SPDX-License-Identifier: MIT
#include "toolkit/canvas.h"

#include "indexed_store.h"
#include "toolkit/surface.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace toolkit {

// Draws on the part of a surface that one device covers, in coordinates that start at the device's
// top left corner. The drawing methods of TCanvas ask the device for its surface, do nothing when
// there is none, clip to LocalClip and shift by DeviceRect on the way to the surface. Rows hands
// out clipped rows as CanvasRows, which stores runs of colours, or of indices into an
// IndexedColors table built beforehand. In both kinds of run, clNone stands for a pixel that keeps
// its value.
IndexedColors::IndexedColors(std::span<const TColor> colors)
{
    if (colors.size() > pixels_.size()) {
        throw std::invalid_argument("at most 256 indexed colours");
    }
    // Indices past the given colours count as having no colour, just like those given as clNone.
    pixels_.fill(Keep());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        pixels_[i] = colors[i] == clNone ? Keep() : ToPixel(colors[i]);
    }
    // Plane b holds byte b of each entry, lowest byte first: the pixel 0x00112233 puts 0x33 in
    // plane 0 and 0x22 in plane 1.
    for (std::size_t i = 0; i < planes_[0].size(); ++i) {
        for (std::size_t b = 0; b < planes_.size(); ++b) {
            planes_[b][i] = static_cast<std::uint8_t>(pixels_[i] >> (8 * b));
        }
    }
    // True when no entry beyond those the planes cover has a colour. The test needs the whole
    // table filled first.
    small_ = std::all_of(pixels_.begin() + planes_[0].size(), pixels_.end(),
                         [](Pixel pixel) { return pixel == Keep(); });
}

// The clip is kept in device coordinates: an area from 110 to 150 with deviceLeft 100 becomes 10
// to 50.
CanvasRows::CanvasRows(const SurfaceRows& rows, int deviceLeft, int deviceTop)
    : rows_(rows), clip_(rows.Area().Offset(-deviceLeft, -deviceTop)), deviceTop_(deviceTop)
{}

// Returns where index first of the run is stored; first to last is half-open. With a clip from 10
// to 50, a run of 20 at x = 5 gives first 5, last 20 and the row's pixel 0. A run wholly outside
// gives null and 0 to 0, so the callers' counts are zero.
Pixel* CanvasRows::Place(int x, int y, std::size_t size, std::size_t& first,
                         std::size_t& last) const
{
    first = 0;
    last = 0;
    if (y < clip_.top || y >= clip_.bottom) {
        return nullptr;
    }
    // The run's indices whose pixels lie inside the clip.
    const std::int64_t from = std::max<std::int64_t>(0, std::int64_t{clip_.left} - x);
    // In 64 bits, because the clip's edge minus a far negative x can exceed an int.
    const std::int64_t to =
        std::min(static_cast<std::int64_t>(size), std::int64_t{clip_.right} - x);
    if (from >= to) {
        return nullptr;
    }
    first = static_cast<std::size_t>(from);
    last = static_cast<std::size_t>(to);
    // A row starts at the clip's left edge, not at the device's, hence the subtraction.
    return rows_.Row(deviceTop_ + y).data() + (x + from - clip_.left);
}

// Every pixel of the clipped run is stored, with its own value again where it keeps it, so that
// the loop is branch-free and vectorises.
void CanvasRows::SetPixels(int x, int y, std::span<const TColor> colors) const
{
    std::size_t first = 0;
    std::size_t last = 0;
    Pixel* const out = Place(x, y, colors.size(), first, last);
    const TColor* const in = colors.data() + first;
#pragma omp simd
    for (std::size_t i = 0; i < last - first; ++i) {
        out[i] = in[i] == clNone ? out[i] : ToPixel(in[i]);
    }
}

void CanvasRows::SetPixels(int x, int y, std::span<const std::uint8_t> indices,
                           const IndexedColors& colors) const
{
    std::size_t first = 0;
    std::size_t last = 0;
    Pixel* const out = Place(x, y, indices.size(), first, last);
    // For a run outside the clip this passes a null out with a count of 0.
    StoreIndexed(indices.data() + first, last - first, colors, out);
}

// The width of the whole surface, not of the device's rectangle.
int TCanvas::Width() const
{
    const Surface* surface = device_.DeviceSurface();
    return surface == nullptr ? 0 : surface->Width();
}

int TCanvas::Height() const
{
    const Surface* surface = device_.DeviceSurface();
    return surface == nullptr ? 0 : surface->Height();
}

// A device at {100, 50, 300, 250} on a 200 x 200 surface gives {0, 0, 100, 150}. A device that
// starts at -20 gives a clip that starts at 20.
Rect TCanvas::LocalClip(const Surface& surface) const
{
    const Rect device = device_.DeviceRect();
    return device.Intersect(surface.Bounds()).Offset(-device.left, -device.top);
}

Rect TCanvas::ClipRect() const
{
    const Surface* surface = device_.DeviceSurface();
    return surface == nullptr ? Rect{} : LocalClip(*surface);
}

void TCanvas::FillLocal(Surface& surface, const Rect& rect, TColor color)
{
    const Rect clipped = rect.Intersect(LocalClip(surface));
    const Rect device = device_.DeviceRect();
    surface.Fill(clipped.Offset(device.left, device.top), ToPixel(color));
}

// The result stores nothing outside area, even where the device is larger. Without a surface or an
// overlap it is a default CanvasRows, and WriteRows is not called.
CanvasRows TCanvas::Rows(const Rect& area)
{
    Surface* surface = device_.DeviceSurface();
    if (surface == nullptr) {
        return {};
    }
    const Rect device = device_.DeviceRect();
    const Rect clipped = area.Intersect(LocalClip(*surface));
    if (clipped.IsEmpty()) {
        return {};
    }
    return {surface->WriteRows(clipped.Offset(device.left, device.top)), device.left, device.top};
}

void TCanvas::SetPixels(int x, int y, std::span<const TColor> colors)
{
    const Surface* surface = device_.DeviceSurface();
    if (surface == nullptr) {
        return;
    }
    const Rect clip = LocalClip(*surface);
    if (y < clip.top || y >= clip.bottom) {
        return;
    }
    // The indices of colors whose pixels lie inside the clip, and of those the first and the last
    // that get a colour: only their span is marked changed.
    const std::int64_t from = std::max<std::int64_t>(0, std::int64_t{clip.left} - x);
    const std::int64_t to =
        std::min(static_cast<std::int64_t>(colors.size()), std::int64_t{clip.right} - x);
    if (from >= to) {
        return;
    }
    const auto inside =
        colors.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    const auto coloured = [](TColor color) { return color != clNone; };
    const auto first = std::find_if(inside.begin(), inside.end(), coloured);
    // With no colour at all, Rows is not asked for, so nothing is marked changed.
    if (first == inside.end()) {
        return;
    }
    // base() is one past the last coloured element, which suits an exclusive right edge: at x =
    // 10, with the first colour at index 2 and the last at 5, Rows gets 12 to 16.
    const auto last = std::find_if(inside.rbegin(), inside.rend(), coloured).base();
    const std::int64_t left = x + from;
    Rows({static_cast<int>(left + (first - inside.begin())), y,
          static_cast<int>(left + (last - inside.begin())), y + 1})
        .SetPixels(x, y, colors);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    Surface* surface = device_.DeviceSurface();
    if (surface == nullptr) {
        return;
    }
    // The corners may come in either order.
    const Rect rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    // The pen's outline lies inside the rectangle, Pen.Width pixels thick; each pixel is written
    // once, outline strips around the inside.
    const int pen = std::clamp(Pen.Width, 0, std::min(rect.Width(), rect.Height()) / 2 + 1);
    const Rect inside{rect.left + pen, rect.top + pen, rect.right - pen, rect.bottom - pen};
    // A pen of 2 in a 10 x 10 rectangle leaves 2 to 8 inside; a pen of 20 is clamped to 6, its
    // edges cross, and the pen's colour fills everything.
    if (inside.IsEmpty()) {
        FillLocal(*surface, rect, Pen.Color);
        return;
    }
    FillLocal(*surface, {rect.left, rect.top, rect.right, inside.top}, Pen.Color);
    FillLocal(*surface, {rect.left, inside.bottom, rect.right, rect.bottom}, Pen.Color);
    // The sides stop at the inside's top and bottom, since the corners belong to the strips above.
    FillLocal(*surface, {rect.left, inside.top, inside.left, inside.bottom}, Pen.Color);
    FillLocal(*surface, {inside.right, inside.top, rect.right, inside.bottom}, Pen.Color);
    FillLocal(*surface, inside, Brush.Color);
}

void TCanvas::FillRect(const Rect& rect)
{
    Surface* surface = device_.DeviceSurface();
    if (surface != nullptr) {
        FillLocal(*surface, rect, Brush.Color);
    }
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    Surface* surface = device_.DeviceSurface();
    if (surface == nullptr || !LocalClip(*surface).Contains(x, y)) {
        return;
    }
    const Rect device = device_.DeviceRect();
    surface->SetPixel(device.left + x, device.top + y, ToPixel(color));
}

void TCanvas::Blend(int x, int y, TColor color, unsigned coverage)
{
    Surface* surface = device_.DeviceSurface();
    if (surface == nullptr || !LocalClip(*surface).Contains(x, y)) {
        return;
    }
    const Rect device = device_.DeviceRect();
    surface->Blend(device.left + x, device.top + y, ToPixel(color), coverage);
}

} // namespace toolkit
