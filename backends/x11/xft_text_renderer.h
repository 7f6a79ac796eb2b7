// SPDX-License-Identifier: MIT
// Text for the toolkit-drawn controls of the X11 back end: an Xft font whose glyphs FreeType
// renders into the client-side surface.
#pragma once

#include "toolkit/drawn/text_renderer.h"

// The window system's own type names, declared so that its headers stay out of this one.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
struct _XDisplay;
struct _XftFont;
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace toolkit {

class XftTextRenderer : public TextRenderer {
public:
    // Opens the user interface font; throws Exception when there is none.
    XftTextRenderer(_XDisplay* display, int screen);
    ~XftTextRenderer() override;
    XftTextRenderer(const XftTextRenderer&) = delete;
    XftTextRenderer& operator=(const XftTextRenderer&) = delete;
    XftTextRenderer(XftTextRenderer&&) = delete;
    XftTextRenderer& operator=(XftTextRenderer&&) = delete;

    [[nodiscard]] int Ascent() const override;
    [[nodiscard]] int Descent() const override;
    [[nodiscard]] int MeasureWidth(std::string_view text) const override;
    void Draw(Surface& surface, const Rect& clip, int x, int baseline, std::string_view text,
              Pixel color) const override;

private:
    _XDisplay* display_;
    _XftFont* font_;
};

} // namespace toolkit
