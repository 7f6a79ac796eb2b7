// SPDX-License-Identifier: MIT
// A form class with a handler for each input event, each noting what it saw, and a description
// that uses every class and property that input brings: what the input and component tests load.
#pragma once

#include "toolkit/button.h"
#include "toolkit/form.h"
#include "toolkit/form_class.h"
#include "toolkit/input.h"
#include "toolkit/label.h"
#include "toolkit/paint_box.h"
#include "toolkit/popup_menu.h"
#include "toolkit/save_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

namespace test_support {

// The paint box at (16, 8), 200 x 150; the button and the label below it.
inline const char* const kInputFormDescription = R"(Form1: TInputForm {
    ClientWidth = 300
    ClientHeight = 200
    KeyPreview = True
    OnKeyDown = FormKeyDown
    OnKeyPress = FormKeyPress
    PopupMenu = FormMenu
    Button1: TButton {
        Left = 16
        Top = 170
        Width = 80
        Height = 20
        Caption = "Go"
        OnClick = Button1Click
        TabOrder = 0
    }
    PaintBox1: TPaintBox {
        Left = 16
        Top = 8
        Width = 200
        Height = 150
        OnMouseDown = PaintBox1MouseDown
        OnMouseMove = PaintBox1MouseMove
        OnMouseUp = PaintBox1MouseUp
        OnMouseWheel = PaintBox1MouseWheel
        PopupMenu = PopupMenu1
    }
    Label1: TLabel {
        Left = 110
        Top = 170
        Width = 150
        Height = 20
        Caption = "ready"
    }
    PopupMenu1: TPopupMenu {
        ZoomIn: TMenuItem {
            Caption = "Zoom in"
            ShortCut = "+"
            OnClick = MenuClick
        }
        Line1: TMenuItem {
            Caption = "-"
        }
        Save: TMenuItem {
            Caption = "Save"
            ShortCut = "Ctrl+S"
            Enabled = False
            OnClick = MenuClick
        }
    }
    FormMenu: TPopupMenu {
        Other: TMenuItem {
            Caption = "Other"
            OnClick = MenuClick
        }
    }
    SaveDialog1: TSaveDialog {
        Title = "Save the picture"
        Filter = "PNG image|*.png|All files|*"
        DefaultExt = ".png"
    }
}
)";

// Turns input events into lines of text that a test can compare with what it expects. The
// description names components and handlers, Published ties those names to the members here, and a
// loaded form then calls the handlers, which append to log in the order of the events. Key
// handlers also take the keys listed in takenKeys and takenChars by setting them to 0, and a test
// can change both lists.
class TInputForm : public toolkit::TForm {
public:
    using TForm::TForm;

    // These stay null until a form is loaded from the description. Each is published below under
    // the name its component has there.
    toolkit::TButton* Button1 = nullptr;
    toolkit::TPaintBox* PaintBox1 = nullptr;
    toolkit::TLabel* Label1 = nullptr;
    toolkit::TPopupMenu* PopupMenu1 = nullptr;
    toolkit::TSaveDialog* SaveDialog1 = nullptr;

    // What the handlers saw, one line an event: "down L 4,5", "key 37", "menu ZoomIn".
    std::vector<std::string> log;
    // The keys and characters that the form's handlers take.
    std::vector<toolkit::TKey> takenKeys{toolkit::vkLeft};
    // Each character of the string is one that FormKeyPress takes. The default is also the
    // shortcut of ZoomIn, so form and menu compete for it.
    std::string takenChars = "+";

    void Button1Click(toolkit::TObject*) { log.emplace_back("click"); }
    void PaintBox1MouseDown(toolkit::TObject*, toolkit::TMouseButton button, toolkit::TShiftState,
                            int x, int y)
    {
        // The shift state is not logged, here or in the other mouse handlers; only FormKeyDown
        // notes Ctrl.
        log.push_back("down " + Name(button) + " " + At(x, y));
    }
    void PaintBox1MouseMove(toolkit::TObject*, toolkit::TShiftState, int x, int y)
    {
        log.push_back("move " + At(x, y));
    }
    void PaintBox1MouseUp(toolkit::TObject*, toolkit::TMouseButton button, toolkit::TShiftState,
                          int x, int y)
    {
        log.push_back("up " + Name(button) + " " + At(x, y));
    }
    void PaintBox1MouseWheel(toolkit::TObject*, toolkit::TShiftState, int delta, toolkit::Point at,
                             bool& handled)
    {
        // A delta of 120 at (4, 5) gives "wheel 120 4,5".
        log.push_back("wheel " + std::to_string(delta) + " " + At(at.x, at.y));
        // Set for every wheel event, so the caller always learns that it was dealt with.
        handled = true;
    }
    void FormKeyDown(toolkit::TObject*, toolkit::TKey& key, toolkit::TShiftState shift)
    {
        // Logged before the key may be cleared, so the line shows the key as it arrived. Ctrl adds
        // a "^": key 37 becomes "key 37^".
        log.push_back("key " + std::to_string(key) + (shift.Contains(toolkit::ssCtrl) ? "^" : ""));
        if (std::find(takenKeys.begin(), takenKeys.end(), key) != takenKeys.end()) {
            // key is a reference, so the 0 goes back to the caller as the sign that the form took
            // the key.
            key = 0;
        }
    }
    void FormKeyPress(toolkit::TObject*, char& key)
    {
        log.push_back(std::string("char ") + key);
        // A character that is not in takenChars is logged too, but goes back unchanged.
        if (takenChars.find(key) != std::string::npos) {
            key = 0;
        }
    }
    void MenuClick(toolkit::TObject* sender)
    {
        // ZoomIn, Save and Other share this handler, so the sender's name tells them apart. The
        // sender must be a component: the cast to a reference throws std::bad_cast for any other
        // object.
        log.push_back("menu " + dynamic_cast<toolkit::TComponent&>(*sender).Name());
    }

    // Built on the first call and shared by all later ones, so the reference stays valid after the
    // call.
    static const toolkit::FormClass& Published()
    {
        static const toolkit::FormClass published = [] {
            toolkit::FormClass c("TInputForm");
            // The strings have to match the description letter for letter: "Button1" is the
            // component's name and "Button1Click" the value of its OnClick. A handler newly named
            // in the description needs a line here as well.
            c.Field("Button1", &TInputForm::Button1)
                .Field("PaintBox1", &TInputForm::PaintBox1)
                .Field("Label1", &TInputForm::Label1)
                .Field("PopupMenu1", &TInputForm::PopupMenu1)
                .Field("SaveDialog1", &TInputForm::SaveDialog1)
                .Method("Button1Click", &TInputForm::Button1Click)
                .Method("PaintBox1MouseDown", &TInputForm::PaintBox1MouseDown)
                .Method("PaintBox1MouseMove", &TInputForm::PaintBox1MouseMove)
                .Method("PaintBox1MouseUp", &TInputForm::PaintBox1MouseUp)
                .Method("PaintBox1MouseWheel", &TInputForm::PaintBox1MouseWheel)
                .Method("FormKeyDown", &TInputForm::FormKeyDown)
                .Method("FormKeyPress", &TInputForm::FormKeyPress)
                .Method("MenuClick", &TInputForm::MenuClick);
            return c;
        }();
        return published;
    }

private:
    static std::string Name(toolkit::TMouseButton button)
    {
        // Any button other than left and right is logged as "M".
        return button == toolkit::mbLeft ? "L" : (button == toolkit::mbRight ? "R" : "M");
    }
    static std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

} // namespace test_support
