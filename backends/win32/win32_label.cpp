// SPDX-License-Identifier: MIT
#include "win32_label.h"

#include "toolkit/exceptions.h"
#include "toolkit/label.h"
#include "utf16.h"
#include "win32_dpi.h"

#include <windows.h>

#include <string>

namespace toolkit {

namespace {

// No SS_NOTIFY: the label lets the mouse through to the form, which routes it as it does on
// every back end. No prefix: an & in a status is a character like any other.
HWND CreateLabelWindow(const TLabel& label, HWND parent, const DpiScale& scale)
{
    const Rect place = scale.ToDevice(label.BoundsRect());
    const std::wstring caption = Utf8ToUtf16(label.Caption());
    HWND window = CreateWindowExW(0, L"STATIC", caption.c_str(),
                                  WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS,
                                  place.left, place.top, place.Width(), place.Height(), parent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        throw Exception("cannot create the label \"" + label.Name() + "\": error " +
                        std::to_string(GetLastError()));
    }
    return window;
}

} // namespace

Win32Label::Win32Label(TLabel& label, HWND__* parent, HFONT__* font, const DpiScale& scale)
    : label_(label), window_(CreateLabelWindow(label, parent, scale))
{
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

Win32Label::~Win32Label()
{
    DestroyWindow(window_);
}

void Win32Label::CaptionChanged()
{
    SetWindowTextW(window_, Utf8ToUtf16(label_.Caption()).c_str());
    UpdateWindow(window_);
}

void Win32Label::Rescale(HFONT__* font, const DpiScale& scale)
{
    const Rect place = scale.ToDevice(label_.BoundsRect());
    SetWindowPos(window_, nullptr, place.left, place.top, place.Width(), place.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

} // namespace toolkit
