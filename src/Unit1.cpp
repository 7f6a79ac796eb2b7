// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "fractal/escape_rows.h"
#include "picture_colors.h"

#include <cstdint>
#include <span>

using namespace toolkit;

TForm1* Form1 = nullptr;

const FormClass& TForm1::Published()
{
    static const FormClass published = FormClass("TForm1")
                                           .Field("Button1", &TForm1::Button1)
                                           .Field("PaintBox1", &TForm1::PaintBox1)
                                           .Method("Button1Click", &TForm1::Button1Click);
    return published;
}

// Clears the paint area and draws the picture, centred on the paint-area pixel at half the
// window's client size.
void TForm1::Button1Click(TObject* /*Sender*/)
{
    TCanvas* canvas = PaintBox1->Canvas();
    canvas->Brush.Color = clBlack;
    canvas->Rectangle(0, 0, PaintBox1->Width(), PaintBox1->Height());
    const int halfWidth = canvas->Width() / 2;
    const int halfHeight = canvas->Height() / 2;
    // Only the grid points whose pixels the canvas shows: writes elsewhere would be clipped away.
    const Rect grid{0, 0, 2 * halfWidth + 1, 2 * halfHeight + 1};
    const Rect shown = grid.Intersect(canvas->ClipRect());
    if (shown.IsEmpty()) {
        return;
    }
    // Each count's colour: a point that did not escape leaves its pixel black.
    const IndexedColors colors(kPictureColors);
    fractal::EscapeRows rows(shown.left - halfWidth, shown.right - 1 - halfWidth);
    // The rows are drawn on several threads at once, each row into its own pixels.
    const CanvasRows pixels = canvas->Rows(shown);
    rows.ForEachRow(shown.top - halfHeight, shown.bottom - halfHeight,
                    [&](int y, std::span<const std::uint8_t> counts) {
                        pixels.SetPixels(shown.left, halfHeight + y, counts, colors);
                    });
}
