// SPDX-License-Identifier: MIT
// Forms are laid out in pixels at 96 dpi; a window at another DPI shows them scaled. Sizes and
// places round to the nearest device pixel, as Windows scales its own metrics; the picture goes
// pixel by pixel, each device pixel showing the surface pixel under its centre (DeviceScale).
#pragma once

#include "toolkit/device_scale.h"
#include "toolkit/geometry.h"

struct HFONT__;
struct HWND__;

namespace toolkit {

inline constexpr int kLogicalDpi = 96;

class DpiScale : public DeviceScale {
public:
    // A DPI of 0 or less (a failed query) counts as 96.
    explicit DpiScale(int dpi) : DeviceScale(Valid(dpi), kLogicalDpi), dpi_(Valid(dpi)) {}

    [[nodiscard]] int Dpi() const { return dpi_; }
    [[nodiscard]] bool IsIdentity() const { return dpi_ == kLogicalDpi; }

    // A length or coordinate rounded to the nearest pixel, halves away from zero (as MulDiv).
    [[nodiscard]] int ToDevice(int logical) const;
    [[nodiscard]] int ToLogical(int device) const;
    // Each edge on its own, so that neighbouring rectangles stay neighbours.
    [[nodiscard]] Rect ToDevice(const Rect& logical) const;

    bool operator==(const DpiScale&) const = default;

private:
    static constexpr int Valid(int dpi) { return dpi > 0 ? dpi : kLogicalDpi; }

    int dpi_;
};

// The DPI that the system lays windows out at before they are placed on a monitor.
[[nodiscard]] int SystemDpi();
// The DPI of the monitor that the window is on, where Windows tells it (Windows 10 1607 and
// later); else the system's.
[[nodiscard]] int WindowDpi(HWND__* window);
// The outer size of a window of this style whose client area is width x height device pixels.
[[nodiscard]] Rect FrameFor(int width, int height, unsigned long style, int dpi);
// The system's message font at this DPI, which native controls show their captions in; nullptr
// when the system does not tell it (controls then keep the system font).
[[nodiscard]] HFONT__* CreateMessageFont(int dpi);

} // namespace toolkit
