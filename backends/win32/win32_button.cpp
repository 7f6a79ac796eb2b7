// SPDX-License-Identifier: MIT
#include "win32_button.h"

#include "toolkit/button.h"
#include "toolkit/exceptions.h"
#include "utf16.h"
#include "win32_dpi.h"

#include <windows.h>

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

} // namespace

Win32Button::Win32Button(TButton& button, HWND__* parent, int id, HFONT__* font,
                         const DpiScale& scale)
    : button_(button), id_(id), window_(CreateButtonWindow(button, parent, id, scale))
{
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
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
    DestroyWindow(window_);
}

} // namespace toolkit
