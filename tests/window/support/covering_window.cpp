// SPDX-License-Identifier: MIT
#include "covering_window.h"

#include <X11/Xlib.h>

#include <stdexcept>

// Puts a plain white window on the screen and keeps it there for the object's lifetime. The
// constructor opens a display connection of its own, which the destructor uses to remove the
// window before closing it.
CoveringWindow::CoveringWindow(const toolkit::Rect& rect) : display_(XOpenDisplay(nullptr))
{
    if (display_ == nullptr) {
        throw std::runtime_error("the test cannot open the display");
    }
    XSetWindowAttributes attributes{};
    // Placed exactly where asked, with no window manager to involve.
    attributes.override_redirect = True;
    attributes.background_pixel = XWhitePixel(display_, XDefaultScreen(display_));
    window_ = XCreateWindow(display_, XDefaultRootWindow(display_), rect.left, rect.top,
                            static_cast<unsigned>(rect.Width()),
                            static_cast<unsigned>(rect.Height()), 0, CopyFromParent, InputOutput,
                            nullptr, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window_);
    // Waits until the server has handled the requests; otherwise they could still sit in Xlib's
    // buffer when the constructor returns.
    XSync(display_, False);
}

CoveringWindow::~CoveringWindow()
{
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}
