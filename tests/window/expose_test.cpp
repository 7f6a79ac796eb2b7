// SPDX-License-Identifier: MIT
// Exposure of the real window: a series of exposed rectangles is shown again whole, not only its
// last rectangle.
#include "program_process.h"
#include "virtual_x_server.h"
#include "x_test_client.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros (None) would otherwise replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

constexpr std::uint32_t kBackground = 0xF0F0F0;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;

// A window of one colour, exactly where asked on the screen (no window manager is asked).
class Cover {
public:
    Cover(Display* display, const Rect& rect, std::uint32_t pixel) : display_(display)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = pixel;
        window_ = XCreateWindow(
            display_, XDefaultRootWindow(display_), rect.left, rect.top,
            static_cast<unsigned>(rect.Width()), static_cast<unsigned>(rect.Height()), 0,
            CopyFromParent, InputOutput, nullptr, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display_, window_);
        XSync(display_, False);
    }
    ~Cover()
    {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
    }
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;
    Cover(Cover&&) = delete;
    Cover& operator=(Cover&&) = delete;

    void Unmap()
    {
        XUnmapWindow(display_, window_);
        XSync(display_, False);
    }

private:
    Display* display_;
    Window window_ = 0;
};

// Whether the screen shows `around` in outer outside inner and `within` inside inner; screen
// coordinates. Grabbed from the root: the server gives no pixels of a window's covered parts.
bool Shows(Display* display, const Rect& outer, const Rect& inner, std::uint32_t around,
           std::uint32_t within)
{
    XImage* image = XGetImage(display, XDefaultRootWindow(display), outer.left, outer.top,
                              static_cast<unsigned>(outer.Width()),
                              static_cast<unsigned>(outer.Height()), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    bool shows = true;
    for (int y = 0; shows && y < outer.Height(); ++y) {
        for (int x = 0; shows && x < outer.Width(); ++x) {
            const bool inside = inner.Contains(outer.left + x, outer.top + y);
            shows = (XGetPixel(image, x, y) & 0xFFFFFFU) == (inside ? within : around);
        }
    }
    XDestroyImage(image);
    return shows;
}

bool WaitUntilShows(Display* display, const Rect& outer, const Rect& inner, std::uint32_t around,
                    std::uint32_t within)
{
    const auto end = std::chrono::steady_clock::now() + kWindowTimeout;
    while (!Shows(display, outer, inner, around, within)) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(Exposure, EveryRectangleOfASeriesIsShownAgain)
{
    const VirtualXServer server;
    ProgramProcess program({BURNING_SHIP_PROGRAM});
    XTestClient client;
    ASSERT_EQ(client.WaitForWindows(program.Pid(), kWindowTimeout), 1);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    {
        // Inside the paint area, which shows the window's background until the first click.
        const WindowPlace place = client.Place();
        const Rect outer = Rect{100, 100, 500, 400}.Offset(place.x, place.y);
        const Rect inner = Rect{250, 200, 350, 300}.Offset(place.x, place.y);
        ASSERT_TRUE(WaitUntilShows(display, outer, inner, kBackground, kBackground));
        Cover red(display, outer, kRed);
        const Cover green(display, inner, kGreen);
        ASSERT_TRUE(WaitUntilShows(display, outer, inner, kRed, kGreen));
        // The window's area around the green cover comes back as several rectangles in one
        // series.
        red.Unmap();
        EXPECT_TRUE(WaitUntilShows(display, outer, inner, kBackground, kGreen))
            << "part of the exposed area was not shown again";
    }
    XCloseDisplay(display);
}

} // namespace
