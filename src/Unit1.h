// SPDX-License-Identifier: MIT
// The main window: the button that draws the Burning Ship and the area it draws into, which the
// user explores: the wheel zooms, a drag moves the picture, keys and the context menu do both and
// change the step cap, save and copy. Its layout and the binding of each event to its handler
// come from the stored description TFORM1. The drawing of a view is in view_drawing.h.
#pragma once

#include "fractal/view.h"
#include "toolkit/button.h"
#include "toolkit/form.h"
#include "toolkit/form_class.h"
#include "toolkit/label.h"
#include "toolkit/paint_box.h"
#include "toolkit/pixel_image.h"
#include "toolkit/popup_menu.h"
#include "toolkit/save_dialog.h"
#include "view_drawing.h"

#include <memory>
#include <string>

class TForm1 : public toolkit::TForm {
public:
    using TForm::TForm;

    toolkit::TButton* Button1 = nullptr;
    toolkit::TPaintBox* PaintBox1 = nullptr;
    toolkit::TLabel* Label1 = nullptr; // the view in effect, and what a save did
    toolkit::TPopupMenu* PopupMenu1 = nullptr;
    toolkit::TSaveDialog* SaveDialog1 = nullptr;

    void FormCreate(toolkit::TObject* Sender);
    void Button1Click(toolkit::TObject* Sender);
    void PaintBox1MouseDown(toolkit::TObject* Sender, toolkit::TMouseButton Button,
                            toolkit::TShiftState Shift, int X, int Y);
    void PaintBox1MouseMove(toolkit::TObject* Sender, toolkit::TShiftState Shift, int X, int Y);
    void PaintBox1MouseUp(toolkit::TObject* Sender, toolkit::TMouseButton Button,
                          toolkit::TShiftState Shift, int X, int Y);
    void PaintBox1MouseWheel(toolkit::TObject* Sender, toolkit::TShiftState Shift, int WheelDelta,
                             toolkit::Point MousePos, bool& Handled);
    void FormKeyDown(toolkit::TObject* Sender, toolkit::TKey& Key, toolkit::TShiftState Shift);
    void FormKeyPress(toolkit::TObject* Sender, char& Key);
    void ZoomInClick(toolkit::TObject* Sender);
    void ZoomOutClick(toolkit::TObject* Sender);
    void MoreStepsClick(toolkit::TObject* Sender);
    void FewerStepsClick(toolkit::TObject* Sender);
    void ButtonViewClick(toolkit::TObject* Sender);
    void CopyClick(toolkit::TObject* Sender);
    void SaveClick(toolkit::TObject* Sender);

    // The view the paint area shows, or is being drawn.
    [[nodiscard]] const fractal::View& CurrentView() const { return view_; }
    [[nodiscard]] ViewDrawing& Drawing();

    // The fields and handlers that the description binds by name.
    static const toolkit::FormClass& Published();

private:
    // Makes view current and draws it.
    void ShowView(const fractal::View& view);
    void ZoomAt(bool in, int gx, int gy);
    void ShowStatus();
    void SaveShownPicture();
    void CopyShownPicture();
    [[nodiscard]] fractal::PaintSize GridSize() const;

    fractal::View view_ = fractal::ButtonView();
    std::unique_ptr<ViewDrawing> drawing_;
    // A left drag in progress: where it began, the view and the picture then.
    bool dragging_ = false;
    toolkit::Point dragFrom_;
    fractal::View dragView_ = fractal::ButtonView();
    toolkit::PixelImage dragPicture_;
};

extern TForm1* Form1;
