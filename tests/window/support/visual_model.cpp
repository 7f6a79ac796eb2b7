// SPDX-License-Identifier: MIT
#include "visual_model.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <limits>
#include <stdexcept>

// Turns 0x00RRGGBB colours into the pixel values that a window's visual stores, and counts the
// pixels in which two images differ. The constructor reads either channel masks or a palette from
// the server and closes its connection; later conversions work from these stored values. Of
// chooses between Masked and Nearest by masked_, and its image form converts a copy pixel by
// pixel, ready for Mismatches.
VisualModel::VisualModel(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        throw std::runtime_error("the test cannot open the display");
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (info == nullptr) {
        XCloseDisplay(display);
        return;
    }
    masks_ = {info->red_mask, info->green_mask, info->blue_mask};
    masked_ = info->c_class == TrueColor || info->c_class == DirectColor;
    // Stays empty for a masked visual, so no colours are queried and the palette has no entries.
    std::vector<XColor> colors(masked_ ? 0U : static_cast<std::size_t>(info->colormap_size));
    XFree(info);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        colors[i].pixel = i;
    }
    XQueryColors(display, attributes.colormap, colors.data(), static_cast<int>(colors.size()));
    XCloseDisplay(display);
    for (const XColor& color : colors) {
        // Brings X's 16-bit channels down to 8 bits: 65535 / 257 is 255.
        palette_.push_back({color.red / 257U, color.green / 257U, color.blue / 257U});
    }
}

std::uint32_t VisualModel::Of(std::uint32_t rgb) const
{
    const std::vector<unsigned> channels = {rgb >> 16U & 0xFFU, rgb >> 8U & 0xFFU, rgb & 0xFFU};
    return masked_ ? Masked(channels) : Nearest(channels);
}

Image VisualModel::Of(const Image& image) const
{
    Image converted = image;
    for (std::uint32_t& pixel : converted.pixels) {
        pixel = Of(pixel);
    }
    return converted;
}

std::uint32_t VisualModel::Masked(const std::vector<unsigned>& channels) const
{
    std::uint32_t pixel = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        const unsigned long mask = masks_[c];
        const auto levels = static_cast<double>(mask >> std::countr_zero(mask));
        // For mask 0xF800 there are 31 levels: channel 128 gives 15.56, rounds to 16 and lands at
        // 0x8000 after the shift by 11.
        const auto level = static_cast<std::uint32_t>(channels[c] * levels / 255.0 + 0.5);
        pixel |= level << static_cast<unsigned>(std::countr_zero(mask));
    }
    return pixel;
}

std::uint32_t VisualModel::Nearest(const std::vector<unsigned>& channels) const
{
    std::uint32_t best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        long distance = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            // Signed before subtracting, as an unsigned difference would wrap where the palette's
            // channel is the larger.
            const long d = static_cast<long>(channels[c]) - static_cast<long>(palette_[i][c]);
            distance += d * d;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<std::uint32_t>(i);
        }
    }
    return best;
}

int Mismatches(const Image& shown, const Image& expected)
{
    if (shown.width != expected.width || shown.height != expected.height) {
        // Never zero, even for an empty capture: 4 x 3 pixels give 13.
        return shown.width * shown.height + 1;
    }
    int count = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
        count += shown.pixels[i] != expected.pixels[i] ? 1 : 0;
    }
    return count;
}
