// SPDX-License-Identifier: MIT
// Device contexts held for a scope: each one that Windows lends is handed back however the scope
// ends, so that a throw while drawing neither leaks a DC nor leaves a paint unfinished.
#pragma once

#include "toolkit/non_copyable.h"

#include <windows.h>

// <windows.h> maps FindResource to FindResourceW, which would rename the toolkit's member in the
// headers that come after this one.
#undef FindResource

namespace toolkit {

// GetDC and ReleaseDC: a window's client area, or the screen's for no window.
class WindowDc : NonCopyable {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() { ReleaseDC(window_, dc_); }

    // Null when Windows has none to lend.
    [[nodiscard]] HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint and EndPaint: the part of the window that WM_PAINT asks for.
class PaintDc : NonCopyable {
public:
    explicit PaintDc(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~PaintDc() { EndPaint(window_, &paint_); }

    [[nodiscard]] HDC Get() const { return dc_; }
    [[nodiscard]] const RECT& Invalid() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

} // namespace toolkit
