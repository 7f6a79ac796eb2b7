// SPDX-License-Identifier: MIT
// The retained pixels of a window's client area. Controls draw into it; the back end shows it.
// Everything written stays until it is overwritten, so a repaint never loses the picture.
//
// Only the controls' area keeps pixels (the kept area), whatever the window's size: the rest always
// shows the background, so memory follows the controls, not the window, and a window made smaller
// and then larger again shows what it showed before. The kept area may reach past the client area;
// writes land only where the client area shows them. Back ends show the kept area's pixels within
// the client area and fill the rest with the background.
#pragma once

#include "toolkit/color.h"
#include "toolkit/geometry.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace toolkit {

// Pixels of one rectangle of a surface's kept area, to write directly a row at a time: several
// threads may write at once, each its own rows. Valid until the surface's size or content area
// next changes.
class SurfaceRows {
public:
    SurfaceRows() = default;

    // Where writes land: the rectangle asked for, within the kept area and the bounds, in client
    // coordinates.
    [[nodiscard]] const Rect& Area() const { return area_; }
    // Columns Area().left .. Area().right - 1 of row y, which must lie within Area().
    [[nodiscard]] std::span<Pixel> Row(int y) const
    {
        return {origin_ + static_cast<std::size_t>(y - area_.top) * stride_,
                static_cast<std::size_t>(area_.Width())};
    }

private:
    friend class Surface;
    SurfaceRows(const Rect& area, Pixel* origin, std::size_t stride)
        : area_(area), origin_(origin), stride_(stride)
    {}

    Rect area_;
    Pixel* origin_ = nullptr;
    std::size_t stride_ = 0;
};

class Surface {
public:
    Surface(int width, int height, Pixel background);

    // The client area's size.
    [[nodiscard]] int Width() const { return width_; }
    [[nodiscard]] int Height() const { return height_; }
    [[nodiscard]] Rect Bounds() const { return {0, 0, width_, height_}; }
    [[nodiscard]] Pixel Background() const { return background_; }
    // Where pixels are kept, in client coordinates: the content area from the client's origin
    // on, to kKeptReach or as far as the client area reaches past that. It may reach past the
    // bounds, where its pixels are kept but not shown.
    [[nodiscard]] Rect KeptArea() const { return kept_; }
    // How far right and down the content area keeps its pixels whatever the client size: 256 MiB
    // at most, as large as the largest client a stored description may ask for.
    static constexpr int kKeptReach = 8192;

    // Keeps the kept pixels: what a smaller size hides shows again when it grows back.
    void Resize(int width, int height);
    // Where drawn content may lie, in client coordinates. Pixels that stay within the kept area
    // are kept; what leaves it shows the background from then on.
    void SetContentArea(const Rect& area);

    // The kept pixel, within the kept area (shown or not); the background anywhere else.
    [[nodiscard]] Pixel At(int x, int y) const;
    // The kept area's rows top to bottom, KeptArea().Width() pixels each.
    [[nodiscard]] std::span<const Pixel> KeptPixels() const { return pixels_; }
    // The parts of area within the bounds but outside the kept area, which show the background;
    // some may be empty.
    [[nodiscard]] std::array<Rect, 4> OutsideKeptArea(const Rect& area) const;

    // Writes are clipped to the kept area within the bounds and mark what changed.
    void SetPixel(int x, int y, Pixel pixel);
    void Fill(const Rect& rect, Pixel pixel);
    // The rows of rect within the kept area and the bounds, for a drawing that writes many of them;
    // marks that part changed now, once for the whole drawing.
    [[nodiscard]] SurfaceRows WriteRows(const Rect& rect);
    // Mixes pixel over what is there; coverage 0 leaves it, 255 replaces it.
    void Blend(int x, int y, Pixel pixel, unsigned coverage);

    // The bounding box of everything written since the last call, then forgets it.
    Rect TakeDirty();
    void Invalidate(const Rect& rect) { dirty_ = dirty_.Union(rect.Intersect(Bounds())); }

private:
    [[nodiscard]] std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y - kept_.top) * static_cast<std::size_t>(kept_.Width()) +
               static_cast<std::size_t>(x - kept_.left);
    }
    // Where writes land: the kept area's part within the bounds.
    [[nodiscard]] Rect Writable() const { return kept_.Intersect(Bounds()); }
    // Moves the kept pixels to the content area's part that a client of bounds keeps. Changes
    // nothing when the memory for it is missing.
    void Reshape(const Rect& bounds);

    int width_;
    int height_;
    Pixel background_;
    Rect content_;
    Rect kept_;
    std::vector<Pixel> pixels_;
    Rect dirty_;
};

} // namespace toolkit
