// SPDX-License-Identifier: MIT
// How a window scaled to its device pixels shows a form laid out in logical pixels: each device
// pixel shows the logical pixel under its centre, so that the picture stays sharp at any scale,
// never smoothed. Device pixel d shows logical pixel floor((d + 1/2) / scale) in each direction;
// pixels are half-open, so a centre on the line between two logical pixels shows the right or
// lower one. A logical rectangle covers the device pixels whose centres fall inside it.
#pragma once

#include "toolkit/geometry.h"

namespace toolkit {

class DeviceScale {
public:
    // `devices` device pixels to each `logicals` logical pixels, both positive: a device pixel
    // ratio r is (r, 1), a DPI is (dpi, 96).
    DeviceScale(double devices, double logicals) : devices_(devices), logicals_(logicals) {}

    // The logical pixel under the centre of this device pixel.
    [[nodiscard]] int SourceOf(int device) const;
    // The device pixels whose centres lie within the logical span [a, b) are
    // [FirstShowing(a), FirstShowing(b)).
    [[nodiscard]] int FirstShowing(int logical) const;
    [[nodiscard]] Rect Showing(const Rect& logical) const;

    bool operator==(const DeviceScale&) const = default;

private:
    double devices_;
    double logicals_;
};

} // namespace toolkit
