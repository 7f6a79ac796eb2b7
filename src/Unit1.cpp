// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "fractal/escape_rows.h"
#include "picture_colors.h"
#include "picture_file.h"
#include "toolkit/application.h"
#include "toolkit/clipboard.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

using namespace toolkit;

TForm1* Form1 = nullptr;

const FormClass& TForm1::Published()
{
    static const FormClass published =
        FormClass("TForm1")
            .Field("Button1", &TForm1::Button1)
            .Field("PaintBox1", &TForm1::PaintBox1)
            .Field("Label1", &TForm1::Label1)
            .Field("PopupMenu1", &TForm1::PopupMenu1)
            .Field("SaveDialog1", &TForm1::SaveDialog1)
            .Method("Button1Click", &TForm1::Button1Click)
            .Method("PaintBox1MouseDown", &TForm1::PaintBox1MouseDown)
            .Method("PaintBox1MouseMove", &TForm1::PaintBox1MouseMove)
            .Method("PaintBox1MouseUp", &TForm1::PaintBox1MouseUp)
            .Method("PaintBox1MouseWheel", &TForm1::PaintBox1MouseWheel)
            .Method("FormKeyDown", &TForm1::FormKeyDown)
            .Method("FormKeyPress", &TForm1::FormKeyPress)
            .Method("ZoomInClick", &TForm1::ZoomInClick)
            .Method("ZoomOutClick", &TForm1::ZoomOutClick)
            .Method("MoreStepsClick", &TForm1::MoreStepsClick)
            .Method("FewerStepsClick", &TForm1::FewerStepsClick)
            .Method("ButtonViewClick", &TForm1::ButtonViewClick)
            .Method("CopyClick", &TForm1::CopyClick)
            .Method("SaveClick", &TForm1::SaveClick)
            .Method("FormCreate", &TForm1::FormCreate);
    return published;
}

// The status line shows the view in effect from the start: the one the keys change first.
void TForm1::FormCreate(TObject* /*Sender*/)
{
    ShowStatus();
}

// Clears the paint area and draws the picture, centred on the paint-area pixel at half the
// window's client size.
void TForm1::Button1Click(TObject* /*Sender*/)
{
    // The button's picture replaces whatever view was being drawn, and its view is current.
    Drawing().Abandon();
    view_ = fractal::ButtonView();
    ShowStatus();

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

// A left drag moves the picture with the pointer; on release the view is the one at the press
// moved by the whole drag.
void TForm1::PaintBox1MouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/,
                                int X, int Y)
{
    if (Button != mbLeft) {
        return;
    }
    Drawing().Abandon();
    dragging_ = true;
    dragFrom_ = {X, Y};
    dragView_ = view_;
    dragPicture_ = Drawing().Shown();
}

void TForm1::PaintBox1MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int X, int Y)
{
    if (dragging_) {
        Drawing().ShowMoved(dragPicture_, X - dragFrom_.x, Y - dragFrom_.y);
    }
}

void TForm1::PaintBox1MouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/,
                              int X, int Y)
{
    if (Button != mbLeft || !dragging_) {
        return;
    }
    dragging_ = false;
    dragPicture_ = {};
    ShowView(fractal::Dragged(dragView_, X - dragFrom_.x, Y - dragFrom_.y));
}

// Each notch zooms at the pointer, the point under it staying there.
void TForm1::PaintBox1MouseWheel(TObject* /*Sender*/, TShiftState /*Shift*/, int WheelDelta,
                                 Point MousePos, bool& Handled)
{
    Handled = true;
    const int gx = MousePos.x - ClientWidth() / 2;
    const int gy = MousePos.y - ClientHeight() / 2;
    fractal::View view = view_;
    for (int notch = 0; notch < WheelDelta / kWheelDelta; ++notch) {
        view = fractal::ZoomedIn(view, gx, gy, GridSize());
    }
    for (int notch = 0; notch < -WheelDelta / kWheelDelta; ++notch) {
        view = fractal::ZoomedOut(view, gx, gy, GridSize());
    }
    ShowView(view);
}

// The form sees keys before the focused button: it takes the arrows, Home, Ctrl+S and Ctrl+C,
// and leaves Space and Enter to the button.
void TForm1::FormKeyDown(TObject* /*Sender*/, TKey& Key, TShiftState Shift)
{
    const TShiftState modifiers = Shift.Modifiers();
    const bool ctrl = modifiers == TShiftState(ssCtrl);
    if (ctrl && Key == 'S') {
        SaveShownPicture();
    } else if (ctrl && Key == 'C') {
        CopyShownPicture();
    } else if (modifiers.Empty() && Key == vkLeft) {
        ShowView(fractal::Moved(view_, fractal::Arrow::Left));
    } else if (modifiers.Empty() && Key == vkRight) {
        ShowView(fractal::Moved(view_, fractal::Arrow::Right));
    } else if (modifiers.Empty() && Key == vkUp) {
        ShowView(fractal::Moved(view_, fractal::Arrow::Up));
    } else if (modifiers.Empty() && Key == vkDown) {
        ShowView(fractal::Moved(view_, fractal::Arrow::Down));
    } else if (modifiers.Empty() && Key == vkHome) {
        ShowView(fractal::ButtonView());
    } else {
        return;
    }
    Key = vkNone;
}

void TForm1::FormKeyPress(TObject* /*Sender*/, char& Key)
{
    switch (Key) {
    case '+':
        ZoomAt(true, 0, 0);
        break;
    case '-':
        ZoomAt(false, 0, 0);
        break;
    case ']':
        ShowView(fractal::MoreSteps(view_));
        break;
    case '[':
        ShowView(fractal::FewerSteps(view_));
        break;
    default:
        return;
    }
    Key = 0;
}

void TForm1::ZoomInClick(TObject* /*Sender*/)
{
    ZoomAt(true, 0, 0);
}

void TForm1::ZoomOutClick(TObject* /*Sender*/)
{
    ZoomAt(false, 0, 0);
}

void TForm1::MoreStepsClick(TObject* /*Sender*/)
{
    ShowView(fractal::MoreSteps(view_));
}

void TForm1::FewerStepsClick(TObject* /*Sender*/)
{
    ShowView(fractal::FewerSteps(view_));
}

void TForm1::ButtonViewClick(TObject* /*Sender*/)
{
    ShowView(fractal::ButtonView());
}

void TForm1::CopyClick(TObject* /*Sender*/)
{
    CopyShownPicture();
}

void TForm1::SaveClick(TObject* /*Sender*/)
{
    SaveShownPicture();
}

ViewDrawing& TForm1::Drawing()
{
    if (!drawing_) {
        drawing_ = std::make_unique<ViewDrawing>(*PaintBox1, Application());
        drawing_->OnProgress = [this] { ShowStatus(); };
    }
    return *drawing_;
}

void TForm1::ShowView(const fractal::View& view)
{
    dragging_ = false;
    view_ = view;
    Drawing().Draw(view_);
    ShowStatus();
}

void TForm1::ZoomAt(bool in, int gx, int gy)
{
    ShowView(in ? fractal::ZoomedIn(view_, gx, gy, GridSize())
                : fractal::ZoomedOut(view_, gx, gy, GridSize()));
}

void TForm1::ShowStatus()
{
    std::string status = ViewStatus(view_);
    if (drawing_ && drawing_->Drawing()) {
        status += "  drawing " + std::to_string(drawing_->PercentDone()) + "%";
    }
    Label1->SetCaption(std::move(status));
}

// The paint area as shown, to a file: where the save dialog says, or without one the next free
// name in the pictures folder. The status says where it went, or why it did not.
void TForm1::SaveShownPicture()
{
    const PixelImage picture = Drawing().Shown();
    std::filesystem::path path;
    if (Application().Widgets().HasSaveDialog()) {
        SaveDialog1->SetFileName(TextOfPath(FreePictureName(PicturesFolder())));
        if (!SaveDialog1->Execute()) {
            return;
        }
        path = PathOfText(SaveDialog1->FileName());
    } else {
        path = FreePictureName(PicturesFolder());
    }
    try {
        SavePicture(path, picture, view_, ClientWidth(), ClientHeight());
        // The name first: the line is short, and a long folder is what it cuts.
        Label1->SetCaption("Saved " + TextOfPath(path.filename()) + " in " +
                           TextOfPath(path.parent_path()));
    } catch (const std::runtime_error& error) {
        Label1->SetCaption(error.what());
    }
}

void TForm1::CopyShownPicture()
{
    const Rect shown = PaintBox1->BoundsRect().Intersect(ClientSurface().Bounds());
    TClipboard clipboard(Application());
    Label1->SetCaption(clipboard.SetImage(ClientSurface(), shown) ? "Copied the picture"
                                                                  : "No clipboard to copy to");
}

fractal::PaintSize TForm1::GridSize() const
{
    return {ClientWidth(), ClientHeight()};
}
