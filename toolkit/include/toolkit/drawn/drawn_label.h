// SPDX-License-Identifier: MIT
// A label that the toolkit draws on the form's surface: its caption on the form's background,
// left-aligned from its top, cut off at its bounds.
#pragma once

#include "toolkit/canvas.h"
#include "toolkit/geometry.h"

namespace toolkit {

class Surface;
class TLabel;
class TextRenderer;

class DrawnLabel : private CanvasDevice {
public:
    DrawnLabel(TLabel& label, Surface& surface, const TextRenderer& text);

    [[nodiscard]] TLabel& Label() const { return label_; }
    // Paints the whole label again, clearing the text it showed.
    void Paint();

private:
    [[nodiscard]] Surface* DeviceSurface() const override { return &surface_; }
    [[nodiscard]] Rect DeviceRect() const override;

    TLabel& label_;
    Surface& surface_;
    const TextRenderer& text_;
    TCanvas canvas_{*this};
};

} // namespace toolkit
