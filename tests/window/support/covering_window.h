// SPDX-License-Identifier: MIT
// A plain X window that the test puts over part of the program's window, as another program's
// window would cover it; taking it away leaves the program to show that part again.
#pragma once

#include "toolkit/geometry.h"

struct _XDisplay; // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): Xlib's name

class CoveringWindow {
public:
    // rect: on the screen, in root-window coordinates.
    explicit CoveringWindow(const toolkit::Rect& rect);
    ~CoveringWindow();
    CoveringWindow(const CoveringWindow&) = delete;
    CoveringWindow& operator=(const CoveringWindow&) = delete;
    CoveringWindow(CoveringWindow&&) = delete;
    CoveringWindow& operator=(CoveringWindow&&) = delete;

private:
    _XDisplay* display_;
    unsigned long window_;
};
