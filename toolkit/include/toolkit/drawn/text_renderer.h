// SPDX-License-Identifier: MIT
// Antialiased text for controls that the toolkit draws itself; each back end brings its own.
#pragma once

#include "toolkit/non_copyable.h"

#include "toolkit/color.h"
#include "toolkit/geometry.h"

#include <string_view>

namespace toolkit {

class TCanvas;

class TextRenderer : NonCopyable {
public:
    virtual ~TextRenderer() = default;

    [[nodiscard]] virtual int Ascent() const = 0;
    [[nodiscard]] virtual int Descent() const = 0;
    // Advance width of a UTF-8 text in pixels.
    [[nodiscard]] virtual int MeasureWidth(std::string_view text) const = 0;
    // Draws the text on the canvas with its baseline's left end at (x, baseline), clipped to clip
    // as well as the canvas's own clip; all in canvas coordinates.
    virtual void Draw(TCanvas& canvas, const Rect& clip, int x, int baseline, std::string_view text,
                      TColor color) const = 0;
};

} // namespace toolkit
