// SPDX-License-Identifier: MIT
// The visual and colormap that the program's windows use, and the surface's 0x00RRGGBB pixels
// converted to that visual's pixel values. Only for the back end's own sources: it brings in
// Xlib.
#pragma once

#include "toolkit/color.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unordered_map>
#include <vector>

namespace toolkit {

class WindowVisual {
public:
    // A colormap made for a visual that is not the default one is the window visual's to free.
    WindowVisual(Display* display, const XVisualInfo& info, Colormap colormap, bool ownsColormap);
    ~WindowVisual();
    WindowVisual(const WindowVisual&) = delete;
    WindowVisual& operator=(const WindowVisual&) = delete;
    WindowVisual(WindowVisual&&) = delete;
    WindowVisual& operator=(WindowVisual&&) = delete;

    [[nodiscard]] Visual* VisualOf() const { return info_.visual; }
    [[nodiscard]] int Depth() const { return info_.depth; }
    [[nodiscard]] Colormap ColormapOf() const { return colormap_; }
    // The visual takes the surface's pixels as they are: 8 bits a channel at 0xRRGGBB.
    [[nodiscard]] bool TakesSurfacePixels() const { return native_; }
    // The visual's pixel for a surface pixel: each channel rounded to the visual's bits, or the
    // nearest colour of the colormap where the visual has a palette.
    [[nodiscard]] unsigned long PixelOf(Pixel pixel) const;

private:
    struct Channel {
        unsigned shift = 0;
        unsigned max = 0; // the largest value of the channel's bits
    };
    [[nodiscard]] static Channel ChannelOf(unsigned long mask);
    [[nodiscard]] static unsigned long Scaled(unsigned value, const Channel& channel);
    [[nodiscard]] unsigned long NearestEntry(Pixel pixel) const;
    // A DirectColor colormap made to act as TrueColor: each channel's entries a linear ramp.
    void StoreRamps();

    Display* display_;
    XVisualInfo info_;
    Colormap colormap_;
    bool ownsColormap_;
    bool native_;
    bool palette_;
    Channel red_;
    Channel green_;
    Channel blue_;
    // The colormap's entries as 8-bit channels, 0x00RRGGBB, when the visual has a palette.
    std::vector<Pixel> entries_;
    mutable std::unordered_map<Pixel, unsigned long> nearest_;
};

} // namespace toolkit
