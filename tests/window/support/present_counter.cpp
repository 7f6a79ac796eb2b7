// SPDX-License-Identifier: MIT
#include "present_counter.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <stdexcept>
#include <thread>

PresentCounter::PresentCounter(unsigned long window, const toolkit::Rect& area)
    : display_(XOpenDisplay(nullptr)), area_(area)
{
    if (display_ == nullptr) {
        throw std::runtime_error("the counter cannot open the display");
    }
    int errorBase = 0;
    if (XDamageQueryExtension(display_, &eventBase_, &errorBase) == 0) {
        XCloseDisplay(display_);
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    // Raw rectangles: one report per drawing request, never merged with the ones before.
    XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
}

// The damage object goes with the connection; destroying it by hand would fail once the window
// is gone.
PresentCounter::~PresentCounter()
{
    XCloseDisplay(display_);
}

int PresentCounter::Count()
{
    while (XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        if (event.type != eventBase_ + XDamageNotify) {
            continue;
        }
        const XRectangle& put = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
        // Xlib puts a large image in strips, top first: the strip through the area's first row
        // stands for the whole picture.
        const toolkit::Rect firstRow{area_.left, area_.top, area_.right, area_.top + 1};
        const toolkit::Rect rect{put.x, put.y, put.x + put.width, put.y + put.height};
        count_ += rect.Intersect(firstRow) == firstRow ? 1 : 0;
    }
    return count_;
}

int PresentCounter::WaitForCount(int count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Count() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Count();
}
