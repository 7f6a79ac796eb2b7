// SPDX-License-Identifier: MIT
#include "expected_picture.h"

#include "fractal/burning_ship.h"
#include "fractal/extended_precision.h"
#include "main_layout.h"

#include <optional>

namespace {

// Computes pictures point by point from the escape counts, without any window or drawing surface.
// ShownPaintArea clips the stored layout to the client size, ExpectedPaintArea fills that area
// through PixelAt, and ExpectedScaledPicture samples the result. PixelAt does not set up
// ExtendedPrecision itself, so its callers hold one around it.
std::uint32_t PixelAt(int x, int y, int halfWidth, int halfHeight)
{
    const int gridX = x - halfWidth;
    const int gridY = y - halfHeight;
    // The grid runs from -half to +half, 2 * half + 1 points: with a half width of 150, x = 300 is
    // the last column and 301 is black. Since x and y start at 0, the left and top need no test.
    if (gridX > halfWidth || gridY > halfHeight) {
        return 0; // past the grid: the black the area was cleared to
    }
    const std::optional<fractal::Rgb> shade = fractal::ShadeOf(fractal::EscapeCount(gridX, gridY));
    return shade ? std::uint32_t{shade->red} << 16U | std::uint32_t{shade->green} << 8U |
                       std::uint32_t{shade->blue}
                 : 0U;
}

} // namespace

std::uint32_t ExpectedPixel(int x, int y, int clientWidth, int clientHeight)
{
    const fractal::ExtendedPrecision precision;
    return PixelAt(x, y, clientWidth / 2, clientHeight / 2);
}

toolkit::Rect ShownPaintArea(int clientWidth, int clientHeight)
{
    const toolkit::Rect shown =
        StoredMainLayout().paintArea.Intersect({0, 0, clientWidth, clientHeight});
    // An empty overlap becomes the zero rectangle, so that no negative width or height reaches
    // Area, which casts to an unsigned type.
    return shown.IsEmpty() ? toolkit::Rect{} : shown;
}

Image ExpectedPaintArea(int clientWidth, int clientHeight)
{
    const toolkit::Rect shown = ShownPaintArea(clientWidth, clientHeight);
    Image image{shown.Width(), shown.Height(), {}};
    image.pixels.reserve(Area(shown.Width(), shown.Height()));
    const fractal::ExtendedPrecision precision;
    for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
            image.pixels.push_back(PixelAt(x, y, clientWidth / 2, clientHeight / 2));
        }
    }
    return image;
}

Image ExpectedScaledPicture(const toolkit::Rect& device, int clientWidth, int clientHeight,
                            const std::function<int(int)>& source, std::uint32_t background)
{
    const toolkit::Rect shown = ShownPaintArea(clientWidth, clientHeight);
    const Image picture = ExpectedPaintArea(clientWidth, clientHeight);
    Image image{device.Width(), device.Height(), {}};
    for (int y = device.top; y < device.bottom; ++y) {
        for (int x = device.left; x < device.right; ++x) {
            const int clientX = source(x);
            const int clientY = source(y);
            // Contains has to come first, because At does not check its range. The picture starts
            // at the corner of shown, hence the subtraction.
            image.pixels.push_back(shown.Contains(clientX, clientY)
                                       ? picture.At(clientX - shown.left, clientY - shown.top)
                                       : background);
        }
    }
    return image;
}
