// SPDX-License-Identifier: MIT
// A native push button (the system BUTTON class) in a form's window, standing for one TButton.
#pragma once

struct HFONT__;
struct HWND__;

namespace toolkit {

class DpiScale;
class TButton;

class Win32Button {
public:
    // id: the child-window identifier that the button's notifications carry. The button takes
    // its place from the TButton, scaled to the parent's DPI; it does not own the font.
    Win32Button(TButton& button, HWND__* parent, int id, HFONT__* font, const DpiScale& scale);
    ~Win32Button();
    Win32Button(const Win32Button&) = delete;
    Win32Button& operator=(const Win32Button&) = delete;
    Win32Button(Win32Button&&) = delete;
    Win32Button& operator=(Win32Button&&) = delete;

    [[nodiscard]] int Id() const { return id_; }
    [[nodiscard]] HWND__* Window() const { return window_; }
    [[nodiscard]] TButton& Button() const { return button_; }

    // Takes the place and the caption's font for the parent's new DPI.
    void Rescale(HFONT__* font, const DpiScale& scale);

private:
    TButton& button_;
    int id_;
    HWND__* window_;
};

} // namespace toolkit
