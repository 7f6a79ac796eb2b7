// SPDX-License-Identifier: MIT
#include "toolkit/canvas.h"

#include "toolkit/surface.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace toolkit {

int TCanvas::Width() const
{
    return surface_ == nullptr ? 0 : surface_->Width();
}

int TCanvas::Height() const
{
    return surface_ == nullptr ? 0 : surface_->Height();
}

Surface* TCanvas::RequireSurface()
{
    if (surface_ == nullptr) {
        surface_ = device_.DeviceSurface();
    }
    return surface_;
}

Rect TCanvas::LocalClip() const
{
    const Rect device = device_.DeviceRect();
    return device.Intersect(surface_->Bounds()).Offset(-device.left, -device.top);
}

Rect TCanvas::ClipRect() const
{
    return surface_ == nullptr ? Rect{} : LocalClip();
}

void TCanvas::FillLocal(const Rect& rect, TColor color)
{
    const Rect clipped = rect.Intersect(LocalClip());
    const Rect device = device_.DeviceRect();
    surface_->Fill(clipped.Offset(device.left, device.top), ToPixel(color));
}

void TCanvas::FillRun(int begin, int end, int y, TColor color)
{
    const Rect device = device_.DeviceRect();
    surface_->Fill({device.left + begin, device.top + y, device.left + end, device.top + y + 1},
                   ToPixel(color));
}

// Each run of one colour goes to the surface as one fill, which is what makes a row fast.
void TCanvas::SetPixels(int x, int y, std::span<const TColor> colors)
{
    if (RequireSurface() == nullptr) {
        return;
    }
    const Rect clip = LocalClip();
    if (y < clip.top || y >= clip.bottom) {
        return;
    }
    // The indices of colors whose pixels lie inside the clip.
    const std::int64_t first = std::max<std::int64_t>(0, std::int64_t{clip.left} - x);
    const std::int64_t last =
        std::min(static_cast<std::int64_t>(colors.size()), std::int64_t{clip.right} - x);
    for (std::int64_t i = first; i < last;) {
        const TColor color = colors[static_cast<std::size_t>(i)];
        std::int64_t j = i + 1;
        while (j < last && colors[static_cast<std::size_t>(j)] == color) {
            ++j;
        }
        if (color != clNone) {
            FillRun(static_cast<int>(x + i), static_cast<int>(x + j), y, color);
        }
        i = j;
    }
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (RequireSurface() == nullptr) {
        return;
    }
    const Rect rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    // The pen's outline lies inside the rectangle, Pen.Width pixels thick; each pixel is written
    // once, outline strips around the inside.
    const int pen = std::clamp(Pen.Width, 0, std::min(rect.Width(), rect.Height()) / 2 + 1);
    const Rect inside{rect.left + pen, rect.top + pen, rect.right - pen, rect.bottom - pen};
    if (inside.IsEmpty()) {
        FillLocal(rect, Pen.Color);
        return;
    }
    FillLocal({rect.left, rect.top, rect.right, inside.top}, Pen.Color);
    FillLocal({rect.left, inside.bottom, rect.right, rect.bottom}, Pen.Color);
    FillLocal({rect.left, inside.top, inside.left, inside.bottom}, Pen.Color);
    FillLocal({inside.right, inside.top, rect.right, inside.bottom}, Pen.Color);
    FillLocal(inside, Brush.Color);
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (RequireSurface() == nullptr || !LocalClip().Contains(x, y)) {
        return;
    }
    const Rect device = device_.DeviceRect();
    surface_->SetPixel(device.left + x, device.top + y, ToPixel(color));
}

} // namespace toolkit
