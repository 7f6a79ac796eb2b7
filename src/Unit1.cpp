#include "src/Unit1.h"

#include "src/fractal/burning_ship.h"
#include "src/fractal/extended_precision.h"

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
    const ExtendedPrecision precision;
    for (int y = -halfHeight; y <= halfHeight; ++y) {
        for (int x = -halfWidth; x <= halfWidth; ++x) {
            const int k = EscapeCount(x, y);
            if (k < kStepCap) {
                canvas->SetPixel(halfWidth + x, halfHeight + y, RGBToColor(RedShade(k), 0, 0));
            }
        }
    }
}
