// SPDX-License-Identifier: MIT
#include "win32_button.h"

#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"
#include "utf16.h"
#include "win32_dpi.h"

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace toolkit {

namespace {

HWND CreateButtonWindow(const TButton& button, HWND parent, int id, const DpiScale& scale)
{
    const Rect place = scale.ToDevice(button.BoundsRect());
    const std::wstring caption = Utf8ToUtf16(button.Caption());
    // The identifier travels in the menu parameter of a child window.
    auto* const menu =
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); // NOLINT(performance-no-int-to-ptr)
    HWND window = CreateWindowExW(0, L"BUTTON", caption.c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, place.left,
                                  place.top, place.Width(), place.Height(), parent, menu,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        throw Exception("cannot create the button \"" + button.Caption() + "\": error " +
                        std::to_string(GetLastError()));
    }
    return window;
}

// The system's button clicks at the release; it goes down at the left button's press or at a
// Space that is not a held key's repeat, which the TButton is told of.
bool GoesDown(UINT message, WPARAM wParam, LPARAM lParam)
{
    constexpr LPARAM kWasDown = LPARAM{1} << 30U;
    return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
           (message == WM_KEYDOWN && wParam == VK_SPACE && (lParam & kWasDown) == 0);
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            UINT_PTR /*id*/, DWORD_PTR data)
{
    if (GoesDown(message, wParam, lParam)) {
        auto* button = reinterpret_cast<TButton*>(data); // NOLINT(performance-no-int-to-ptr)
        // No exception may unwind through the system's frames that called this procedure.
        if (TForm* form = button->Parent()) {
            form->Application().HandleEvent([button] { button->Pressed(); });
        }
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

constexpr UINT_PTR kSubclassId = 1;

} // namespace

Win32Button::Win32Button(TButton& button, HWND__* parent, int id, HFONT__* font,
                         const DpiScale& scale)
    : button_(button), id_(id), window_(CreateButtonWindow(button, parent, id, scale))
{
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowSubclass(window_, ButtonProc, kSubclassId, reinterpret_cast<DWORD_PTR>(&button_));
}

void Win32Button::Rescale(HFONT__* font, const DpiScale& scale)
{
    const Rect place = scale.ToDevice(button_.BoundsRect());
    SetWindowPos(window_, nullptr, place.left, place.top, place.Width(), place.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

Win32Button::~Win32Button()
{
    RemoveWindowSubclass(window_, ButtonProc, kSubclassId);
    DestroyWindow(window_);
}

} // namespace toolkit
