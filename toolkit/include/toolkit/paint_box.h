// SPDX-License-Identifier: MIT
// TPaintBox: a windowless drawing area. Its canvas draws on the retained surface of the form that
// holds it, clipped to the paint box's rectangle.
#pragma once

#include "toolkit/canvas.h"
#include "toolkit/control.h"

#include <string_view>

namespace toolkit {

class TPaintBox : public TControl, private CanvasDevice {
public:
    static constexpr std::string_view kClassName = "TPaintBox";

    explicit TPaintBox(TComponent* owner) : TControl(owner), canvas_(*this) {}

    [[nodiscard]] TCanvas* Canvas() { return &canvas_; }

private:
    [[nodiscard]] Surface* DeviceSurface() const override;
    [[nodiscard]] Rect DeviceRect() const override { return BoundsRect(); }

    TCanvas canvas_;
};

} // namespace toolkit
