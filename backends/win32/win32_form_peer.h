// SPDX-License-Identifier: MIT
// The Win32 window of a form: a sizeable top-level window whose client area shows the form's
// surface, with a native push button for each of the form's buttons and a native line of text
// for each label. The form keeps its 96-dpi coordinates; the window maps them to its monitor's
// DPI, and the mouse's device pixels back to them.
#pragma once

#include "toolkit/input.h"
#include "toolkit/widget_set.h"
#include "win32_button.h"
#include "win32_dpi.h"
#include "win32_label.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

struct HDC__;
struct HFONT__;
struct HWND__;
struct tagMSG;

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
    [[nodiscard]] std::optional<std::size_t> ShowPopupMenu(const TPopupMenu& menu,
                                                           Point at) override;
    void ControlChanged(TControl& control) override;

    [[nodiscard]] TForm& Form() const override { return form_; }
    [[nodiscard]] HWND__* Window() const { return window_; }

    // Called by the window procedure, one for each message that the form handles itself.
    void Paint();
    // The client area's new size in device pixels.
    void Resized(int width, int height);
    // The window moved to a monitor of another DPI; suggested: its new outer place there.
    void DpiChanged(int dpi, const Rect& suggested);
    void Command(int id);
    void FocusGained();
    void Deactivated();
    void CloseRequested();
    // A press, move or release in the client area: wParam's keys and buttons, device pixels.
    void MouseButton(TMouseButton button, bool down, unsigned keys, int x, int y);
    void MouseMoved(unsigned keys, int x, int y);
    // A notch is kWheelDelta; the point on the screen. True when the form used it.
    bool MouseWheel(int delta, unsigned keys, int screenX, int screenY);
    // Another window took the mouse.
    void CaptureLost(HWND__* taker);
    // A context menu asked for at a point on the screen, or from the keyboard; true when the
    // form popped one.
    bool ContextMenu(bool fromKeyboard, int screenX, int screenY);
    // A key or character posted to the window or one of its controls, before it goes further:
    // the form sees it first, and true means the form took it (it goes no further).
    bool PreviewKey(const tagMSG& message);
    // The button that Enter clicks: the one with the focus, else the first; 0 when none.
    [[nodiscard]] int DefaultButtonId() const;

private:
    struct FontDeleter {
        void operator()(HFONT__* font) const;
    };
    using Font = std::unique_ptr<HFONT__, FontDeleter>;

    void CreateControls();
    [[nodiscard]] int Logical(int device) const;
    // Copies device, a rectangle of the client area in device pixels, from the surface.
    void CopyToDevice(HDC__* dc, const Rect& device);
    // Lays the buttons out at this DPI, their font included, and repaints.
    void Rescale(const DpiScale& scale);
    void Detach();
    [[nodiscard]] const Win32Button* ButtonOf(HWND__* window) const;

    TForm& form_;
    TWin32WidgetSet& widgets_;
    // Before the window: its creation already reports the client size, in device pixels.
    DpiScale scale_;
    HWND__* window_;
    // The buttons' captions, at the window's DPI.
    Font font_;
    std::vector<std::unique_ptr<Win32Button>> buttons_;
    std::vector<std::unique_ptr<Win32Label>> labels_;
    // The button that had the focus when the window was last deactivated.
    HWND__* lastFocus_ = nullptr;
    // While a change of DPI places the window: its interim sizes are not the form's.
    bool placing_ = false;
    // The form took the Menu key's press: its release must not ask for the menu again.
    bool menuKeyTaken_ = false;
};

} // namespace toolkit
