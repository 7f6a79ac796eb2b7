// SPDX-License-Identifier: MIT
#include "toolkit/clipboard.h"

#include "toolkit/application.h"
#include "toolkit/exceptions.h"
#include "toolkit/pixel_image.h"
#include "toolkit/surface.h"

#include <string>

namespace toolkit {

// Hands pictures to the clipboard of the application's widget set. Both forms of SetImage return
// false when there is no clipboard, and otherwise pass on a PixelImage with its own pixels.
// Application must be initialized before use, because Widgets() throws until then.
bool TClipboard::Available() const
{
    return application_.Widgets().HasClipboard();
}

bool TClipboard::SetImage(int width, int height, std::span<const Pixel> pixels)
{
    // The signs are tested first: cast to size_t, -1 would become a huge count. A wrong count
    // throws even where there is no clipboard.
    if (width < 0 || height < 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw Exception("clipboard image of " + std::to_string(width) + " x " +
                        std::to_string(height) + " given " + std::to_string(pixels.size()) +
                        " pixels");
    }
    if (!Available()) {
        return false;
    }
    // The window system may ask for the picture long after this returns: it keeps a copy.
    application_.Widgets().SetClipboardImage(
        PixelImage{width, height, std::vector<Pixel>(pixels.begin(), pixels.end())});
    return true;
}

bool TClipboard::SetImage(const Surface& surface, const Rect& rect)
{
    if (!Available()) {
        return false;
    }
    // An inverted rectangle counts as empty, and an image without pixels is still set.
    const int width = std::max(rect.Width(), 0);
    const int height = std::max(rect.Height(), 0);
    PixelImage image{width, height, {}};
    image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = rect.top; y < rect.top + height; ++y) {
        for (int x = rect.left; x < rect.left + width; ++x) {
            image.pixels.push_back(surface.At(x, y));
        }
    }
    application_.Widgets().SetClipboardImage(std::move(image));
    return true;
}

TClipboard* Clipboard()
{
    static TClipboard clipboard(*Application);
    return &clipboard;
}

} // namespace toolkit
