// SPDX-License-Identifier: MIT
// TCanvas: drawing with a brush and a pen onto a device: a part of a window's retained surface.
// Coordinates start at the device's top-left corner and every write is clipped to the device.
#pragma once

#include "toolkit/non_copyable.h"

#include "toolkit/color.h"
#include "toolkit/geometry.h"

#include <span>

namespace toolkit {

class Surface;

// No colour: a pixel given it in SetPixels keeps what it shows.
inline constexpr TColor clNone = 0x1FFFFFFF;

class TBrush {
public:
    TColor Color = clWhite;
};

class TPen {
public:
    TColor Color = clBlack;
    int Width = 1;
};

// Where a canvas draws: the surface (none while its window has none) and the canvas's area on it.
class CanvasDevice : NonCopyable {
public:
    virtual ~CanvasDevice() = default;

    [[nodiscard]] virtual Surface* DeviceSurface() = 0;
    [[nodiscard]] virtual Rect DeviceRect() const = 0;
};

class TCanvas {
public:
    explicit TCanvas(CanvasDevice& device) : device_(device) {}

    TBrush Brush;
    TPen Pen;

    // The size of the surface the canvas draws on; 0 until a drawing operation has obtained it.
    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;

    // Outline in the pen's colour, inside in the brush's; covers columns x1 .. x2 - 1, rows y1 ..
    // y2 - 1.
    void Rectangle(int x1, int y1, int x2, int y2);
    void SetPixel(int x, int y, TColor color);

    // colors[i] at (x + i, y) for each i, clipped as SetPixel is; clNone leaves a pixel as it is.
    void SetPixels(int x, int y, std::span<const TColor> colors);

    // Where writes land: the part of the device that lies on the surface, in canvas coordinates.
    // Empty until a drawing operation has obtained the surface.
    [[nodiscard]] Rect ClipRect() const;

private:
    // Obtains the surface on first use; null while the window has none.
    Surface* RequireSurface();
    // The part of the device that lies on the surface, in canvas coordinates.
    [[nodiscard]] Rect LocalClip() const;
    void FillLocal(const Rect& rect, TColor color);
    // Columns [begin, end) of row y, all of one colour; within the clip.
    void FillRun(int begin, int end, int y, TColor color);

    CanvasDevice& device_;
    Surface* surface_ = nullptr;
};

} // namespace toolkit
