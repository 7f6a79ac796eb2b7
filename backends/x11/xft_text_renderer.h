// SPDX-License-Identifier: MIT
// Text for the toolkit-drawn controls of the X11 back end: an Xft font whose glyphs FreeType
// renders into the client-side surface.
#pragma once

#include "toolkit/drawn/text_renderer.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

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

    [[nodiscard]] int Ascent() const override;
    [[nodiscard]] int Descent() const override;
    [[nodiscard]] int MeasureWidth(std::string_view text) const override;
    void Draw(TCanvas& canvas, const Rect& clip, int x, int baseline, std::string_view text,
              TColor color) const override;

private:
    // A character's glyph as FreeType renders it: its coverage (0 to 255) row by row, where it
    // lies from the pen, and the pen's advance in 26.6 fixed point. None when it cannot load.
    struct Glyph {
        bool loaded = false;
        long advance = 0;
        int left = 0;
        int top = 0;
        unsigned width = 0;
        unsigned rows = 0;
        std::vector<std::uint8_t> coverage;
    };
    // Each character is loaded and rendered once, not at every paint of the button (each press
    // and release paints it).
    const Glyph& GlyphOf(char32_t code) const;

    _XDisplay* display_;
    _XftFont* font_;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

} // namespace toolkit
