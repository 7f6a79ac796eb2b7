// SPDX-License-Identifier: MIT
// TCanvas: drawing with a brush and a pen onto a device: a part of a window's retained surface.
// Coordinates start at the device's top-left corner and every write is clipped to the device.
// The program's paint box and the toolkit's own drawn controls all draw through one.
#pragma once

#include "toolkit/non_copyable.h"

#include "toolkit/color.h"
#include "toolkit/geometry.h"
#include "toolkit/surface.h"

#include <array>
#include <cstdint>
#include <span>

namespace toolkit {

// No colour: a pixel given it in SetPixels keeps what it shows.
inline constexpr TColor clNone = 0x1FFFFFFF;

// Up to 256 colours picked by a byte each, as the surface stores them: the colours of a picture
// held as indices. clNone, and an index past the colours given, leaves a pixel as it is.
class IndexedColors {
public:
    // Throws std::invalid_argument for more than 256 colours.
    explicit IndexedColors(std::span<const TColor> colors);

    // The pixel for index, or Keep().
    [[nodiscard]] Pixel operator[](std::uint8_t index) const { return pixels_[index]; }
    // No pixel of the surface has a bit above its 24 colour bits set.
    [[nodiscard]] static constexpr Pixel Keep() { return 0xFF000000U; }

    // The pixels of indices 0 to 31 byte by byte: byte b of pixel i is at [b][i]. What a lookup
    // by byte shuffles reads.
    using Planes = std::array<std::array<std::uint8_t, 32>, 4>;
    // The planes, while every index from 32 on keeps its pixel; null otherwise.
    [[nodiscard]] const Planes* SmallPlanes() const { return small_ ? &planes_ : nullptr; }

private:
    std::array<Pixel, 256> pixels_{};
    Planes planes_{};
    bool small_ = false;
};

// Whole rows of one area of a canvas, for a drawing of many rows: the clip and the place on the
// surface are fixed when it is made, and the area marked changed then, so each row costs only its
// stores, and several threads may write at once as long as each writes rows of its own. Valid
// while the surface keeps its size and content area: for the drawing at hand.
class CanvasRows {
public:
    CanvasRows() = default;

    // As TCanvas::SetPixels, clipped to the area too.
    void SetPixels(int x, int y, std::span<const TColor> colors) const;
    // colors[indices[i]] at (x + i, y) for each i, clipped the same way.
    void SetPixels(int x, int y, std::span<const std::uint8_t> indices,
                   const IndexedColors& colors) const;

private:
    friend class TCanvas;
    CanvasRows(const SurfaceRows& rows, int deviceLeft, int deviceTop);

    // The run of size pixels from (x, y), clipped: its indices [first, last) lie within the area
    // (none when first == last), and the result is where index first lands on the surface.
    [[nodiscard]] Pixel* Place(int x, int y, std::size_t size, std::size_t& first,
                               std::size_t& last) const;

    SurfaceRows rows_;
    Rect clip_; // the area within the surface's kept area, in canvas coordinates
    int deviceTop_ = 0;
};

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
// The canvas asks for both at each use, so that it follows its control to another window.
class CanvasDevice : NonCopyable {
public:
    virtual ~CanvasDevice() = default;

    [[nodiscard]] virtual Surface* DeviceSurface() const = 0;
    [[nodiscard]] virtual Rect DeviceRect() const = 0;
};

class TCanvas {
public:
    explicit TCanvas(CanvasDevice& device) : device_(device) {}

    TBrush Brush;
    TPen Pen;

    // The size of the surface the canvas draws on; 0 while its control is on no window.
    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;

    // Outline in the pen's colour, inside in the brush's; covers columns x1 .. x2 - 1, rows y1 ..
    // y2 - 1.
    void Rectangle(int x1, int y1, int x2, int y2);
    // The brush's colour over rect; nothing where rect is empty or inverted.
    void FillRect(const Rect& rect);
    void SetPixel(int x, int y, TColor color);
    // Mixes color over the pixel, clipped as SetPixel is: coverage 0 leaves it, 255 replaces it.
    // What antialiased text draws with.
    void Blend(int x, int y, TColor color, unsigned coverage);

    // colors[i] at (x + i, y) for each i, clipped as SetPixel is; clNone leaves a pixel as it is.
    void SetPixels(int x, int y, std::span<const TColor> colors);

    // The rows of area, within the clip, to write many of them: see CanvasRows. Marks all of the
    // area changed.
    [[nodiscard]] CanvasRows Rows(const Rect& area);

    // Where writes land: the part of the device that lies on the surface, in canvas coordinates.
    // Empty while its control is on no window.
    [[nodiscard]] Rect ClipRect() const;

private:
    // The part of the device that lies on the surface, in canvas coordinates.
    [[nodiscard]] Rect LocalClip(const Surface& surface) const;
    void FillLocal(Surface& surface, const Rect& rect, TColor color);

    CanvasDevice& device_;
};

} // namespace toolkit
