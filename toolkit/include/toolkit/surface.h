// SPDX-License-Identifier: MIT
// The retained pixels of a window's client area. Controls draw into it; the back end shows it.
// Everything written stays until it is overwritten, so a repaint never loses the picture.
#pragma once

#include "toolkit/color.h"
#include "toolkit/geometry.h"

#include <cstddef>
#include <span>
#include <vector>

namespace toolkit {

class Surface {
public:
    Surface(int width, int height, Pixel background);

    [[nodiscard]] int Width() const { return width_; }
    [[nodiscard]] int Height() const { return height_; }
    [[nodiscard]] Rect Bounds() const { return {0, 0, width_, height_}; }
    [[nodiscard]] Pixel Background() const { return background_; }

    // Keeps what overlaps the old size; new area shows the background.
    void Resize(int width, int height);

    [[nodiscard]] Pixel At(int x, int y) const { return pixels_[Index(x, y)]; }
    // Rows top to bottom, Width() pixels each.
    [[nodiscard]] std::span<const Pixel> Pixels() const { return pixels_; }

    // Writes are clipped to the surface and mark what changed.
    void SetPixel(int x, int y, Pixel pixel);
    void Fill(const Rect& rect, Pixel pixel);
    // Mixes pixel over what is there; coverage 0 leaves it, 255 replaces it.
    void Blend(int x, int y, Pixel pixel, unsigned coverage);

    // The bounding box of everything written since the last call, then forgets it.
    Rect TakeDirty();
    void Invalidate(const Rect& rect) { dirty_ = dirty_.Union(rect.Intersect(Bounds())); }

private:
    [[nodiscard]] std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    Pixel background_;
    std::vector<Pixel> pixels_;
    Rect dirty_;
};

} // namespace toolkit
