// SPDX-License-Identifier: MIT
#include "win32_button.h"

#include "toolkit/button.h"
#include "toolkit/exceptions.h"
#include "utf16.h"

#include <windows.h>

#include <string>

namespace toolkit {

namespace {

HWND CreateButtonWindow(const TButton& button, HWND parent, int id)
{
    const std::wstring caption = Utf8ToUtf16(button.Caption());
    // The identifier travels in the menu parameter of a child window.
    auto* const menu =
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); // NOLINT(performance-no-int-to-ptr)
    HWND window = CreateWindowExW(0, L"BUTTON", caption.c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, button.Left(),
                                  button.Top(), button.Width(), button.Height(), parent, menu,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        throw Exception("cannot create the button \"" + button.Caption() + "\": error " +
                        std::to_string(GetLastError()));
    }
    return window;
}

} // namespace

Win32Button::Win32Button(TButton& button, HWND__* parent, int id, HFONT__* font)
    : button_(button), id_(id), window_(CreateButtonWindow(button, parent, id))
{
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

Win32Button::~Win32Button()
{
    DestroyWindow(window_);
}

} // namespace toolkit
