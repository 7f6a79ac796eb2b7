// SPDX-License-Identifier: MIT
// A native line of text (the system STATIC class) in a form's window, standing for one TLabel.
#pragma once

struct HFONT__;
struct HWND__;

namespace toolkit {

class DpiScale;
class TLabel;

class Win32Label {
public:
    // Takes its place from the TLabel, scaled to the parent's DPI; it does not own the font.
    Win32Label(TLabel& label, HWND__* parent, HFONT__* font, const DpiScale& scale);
    ~Win32Label();
    Win32Label(const Win32Label&) = delete;
    Win32Label& operator=(const Win32Label&) = delete;
    Win32Label(Win32Label&&) = delete;
    Win32Label& operator=(Win32Label&&) = delete;

    [[nodiscard]] TLabel& Label() const { return label_; }

    // Shows the label's caption now, not at the next paint: a handler that runs long shows its
    // status all the same.
    void CaptionChanged();
    // Takes the place and the font for the parent's new DPI.
    void Rescale(HFONT__* font, const DpiScale& scale);

private:
    TLabel& label_;
    HWND__* window_;
};

} // namespace toolkit
