// SPDX-License-Identifier: MIT
// The Win32 window of a form: a sizeable top-level window whose client area shows the form's
// surface, with a native push button for each of the form's buttons.
#pragma once

#include "toolkit/widget_set.h"
#include "win32_button.h"

#include <memory>
#include <vector>

struct HWND__;

namespace toolkit {

class TWin32WidgetSet;

class Win32FormPeer : public FormPeer {
public:
    // The window class that every form window belongs to; registered once per program.
    static void RegisterWindowClass();
    static void UnregisterWindowClass();

    Win32FormPeer(TForm& form, TWin32WidgetSet& widgets);
    ~Win32FormPeer() override;

    void Show() override;
    void Hide() override;
    void Present(const Rect& dirty) override;

    [[nodiscard]] TForm& Form() const { return form_; }
    [[nodiscard]] HWND__* Window() const { return window_; }

    // Called by the window procedure, one for each message that the form handles itself.
    void Paint();
    void Resized(int width, int height);
    void Command(int id);
    void FocusGained();
    void Deactivated();
    void CloseRequested();
    // The button that Enter clicks: the one with the focus, else the first; 0 when none.
    [[nodiscard]] int DefaultButtonId() const;

private:
    void CreateButtons();
    void Detach();
    [[nodiscard]] const Win32Button* ButtonOf(HWND__* window) const;

    TForm& form_;
    TWin32WidgetSet& widgets_;
    HWND__* window_;
    std::vector<std::unique_ptr<Win32Button>> buttons_;
    // The button that had the focus when the window was last deactivated.
    HWND__* lastFocus_ = nullptr;
};

} // namespace toolkit
