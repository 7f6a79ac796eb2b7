// SPDX-License-Identifier: MIT
// The Qt program at device pixel ratios above 1 under Xvfb: every device pixel of the paint area
// shows the picture pixel under its centre, nearest and never smoothed.
#include "expected_picture.h"
#include "process_stats.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros (None) would otherwise replace.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

// A client area small enough that the scaled window fits the 1280 x 1024 screen from its top-left
// corner; the button lies beyond it, so the space bar presses it.
constexpr int kClientWidth = 600;
constexpr int kClientHeight = 480;

// Moves the window to the screen's corner at this size, as a user would (no window manager here).
void MoveToCornerAt(unsigned long window, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XCloseDisplay(display);
}

// Device pixel (x, y) of the client area shows client pixel (floor((x + 0.5) / scale), ...).
int Under(int device, double scale)
{
    return static_cast<int>(std::floor((device + 0.5) / scale));
}

// How many device pixels whose centres lie in the shown paint area differ from the picture.
int ScaledDifferences(const Capture& client, double scale)
{
    const Rect shown = ShownPaintArea(kClientWidth, kClientHeight);
    const Image expected = ExpectedPaintArea(kClientWidth, kClientHeight);
    int differences = 0;
    for (int y = 0; y < client.height; ++y) {
        for (int x = 0; x < client.width; ++x) {
            const int px = Under(x, scale);
            const int py = Under(y, scale);
            if (shown.Contains(px, py) &&
                (client.At(x, y) & 0xFFFFFFU) != expected.At(px - shown.left, py - shown.top)) {
                ++differences;
            }
        }
    }
    return differences;
}

class HiDpiTest : public RealWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    HiDpiTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}
};

TEST_P(HiDpiTest, EachDevicePixelShowsThePicturePixelUnderItsCentre)
{
    const double scale = std::stod(GetParam());
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_SCALE_FACTOR", GetParam(), 1);
    Start();
    unsetenv("QT_SCALE_FACTOR");
    const int width = static_cast<int>(std::lround(kClientWidth * scale));
    const int height = static_cast<int>(std::lround(kClientHeight * scale));
    ASSERT_EQ(client_->Place().width, static_cast<int>(std::lround(Layout().clientWidth * scale)))
        << "the window is not scaled";
    MoveToCornerAt(client_->Window(), width, height);
    ASSERT_TRUE(WaitUntilIdle(program_->Pid(), 200ms, 10s));
    client_->MovePointer(10, 10); // keys go to the window under the pointer without a manager
    client_->PressKey("space");
    const Capture shown = client_->WaitFor(
        Rect{0, 0, width, height},
        [&](const Capture& c) { return ScaledDifferences(c, scale) == 0; }, kWindowTimeout);
    EXPECT_EQ(ScaledDifferences(shown, scale), 0) << "device pixels differ at scale " << scale;
}

INSTANTIATE_TEST_SUITE_P(Scales, HiDpiTest, ::testing::Values("2", "1.5", "1.25"),
                         [](const ::testing::TestParamInfo<const char*>& scale) {
                             std::string name = scale.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return "Scale" + name;
                         });

} // namespace
