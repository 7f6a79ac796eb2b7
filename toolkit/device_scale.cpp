// SPDX-License-Identifier: MIT
#include "toolkit/device_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace toolkit {

namespace {

constexpr int kLeast = std::numeric_limits<int>::min();
constexpr int kGreatest = std::numeric_limits<int>::max();

int Narrow(double value)
{
    return static_cast<int>(std::clamp<double>(value, kLeast, kGreatest));
}

} // namespace

// The centre (2d + 1) / 2 over the scale in one division of values held exactly: for a scale of
// whole numbers (a DPI over 96) its floor is the exact quotient's, for a ratio r it is that of
// (d + 1/2) / r rounded once.
int DeviceScale::SourceOf(int device) const
{
    return Narrow(std::floor((2.0 * device + 1.0) * logicals_ / (2.0 * devices_)));
}

// The least device d with (d + 1/2) * logicals / devices >= logical: estimated, then stepped to
// the exact edge of SourceOf, which the estimate's rounding may miss by one either way.
int DeviceScale::FirstShowing(int logical) const
{
    int device = Narrow(std::ceil((2.0 * logical * devices_ - logicals_) / (2.0 * logicals_)));
    while (device > kLeast && SourceOf(device - 1) >= logical) {
        --device;
    }
    while (device < kGreatest && SourceOf(device) < logical) {
        ++device;
    }
    return device;
}

Rect DeviceScale::Showing(const Rect& logical) const
{
    return {FirstShowing(logical.left), FirstShowing(logical.top), FirstShowing(logical.right),
            FirstShowing(logical.bottom)};
}

} // namespace toolkit
