// SPDX-License-Identifier: MIT
#include "image.h"

#include <algorithm>

// Copies and compares pictures pixel by pixel, in rows from the top, through Image::At, which
// checks no bounds.
Image Crop(const Image& image, const toolkit::Rect& rect)
{
    Image part{rect.Width(), rect.Height(), {}};
    part.pixels.reserve(Area(rect.Width(), rect.Height()));
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            part.pixels.push_back(image.At(x, y));
        }
    }
    return part;
}

int Differences(const Image& shown, const Image& expected)
{
    const int width = std::min(shown.width, expected.width);
    const int height = std::min(shown.height, expected.height);
    int count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The mask drops the top byte, so 0xFF102030 equals 0x00102030. Sizes are not
            // compared: an empty picture gives 0, so callers check dimensions themselves.
            count += ((shown.At(x, y) ^ expected.At(x, y)) & 0xFFFFFFU) != 0 ? 1 : 0;
        }
    }
    return count;
}
