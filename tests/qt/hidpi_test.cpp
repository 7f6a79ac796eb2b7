// SPDX-License-Identifier: MIT
// The Qt program at device pixel ratios above 1 under Xvfb: every device pixel of the paint area
// shows the picture pixel under its centre, nearest and never smoothed. Scale factors it cannot
// honour are refused, with a line that says so, for the unscaled window.
#include "expected_picture.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// Device pixel (x, y) of the client area shows client pixel (floor((x + 0.5) / scale), ...).
int Under(int device, double scale)
{
    return static_cast<int>(std::floor((device + 0.5) / scale));
}

// How many device pixels whose centres lie in the shown paint area differ from the picture; the
// first of them in *first.
int ScaledDifferences(const Capture& client, double scale, toolkit::Point* first = nullptr)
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
                if (differences == 0 && first != nullptr) {
                    *first = {x, y};
                }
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
    // To the screen's corner at this size, as a user would (no window manager here).
    client_->Move(0, 0);
    client_->Resize(width, height);
    ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout, {width - 1, height - 1}));
    client_->MovePointer(10, 10); // keys go to the window under the pointer without a manager
    client_->PressKey("space");
    const Capture shown = client_->WaitFor(
        Rect{0, 0, width, height},
        [&](const Capture& c) { return ScaledDifferences(c, scale) == 0; }, kWindowTimeout);
    toolkit::Point first;
    EXPECT_EQ(ScaledDifferences(shown, scale, &first), 0)
        << "device pixels differ at scale " << scale << ", the first at device (" << first.x << ", "
        << first.y << ")";
}

INSTANTIATE_TEST_SUITE_P(Scales, HiDpiTest, ::testing::Values("2", "1.5", "1.25"),
                         [](const ::testing::TestParamInfo<const char*>& scale) {
                             std::string name = scale.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return "Scale" + name;
                         });

// Qt paints nothing scaled below 1, and at 0, a negative, an infinity or a huge factor it opens
// no window or one that fills the address space.
class RefusedScaleTest : public RealWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    RefusedScaleTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}
};

TEST_P(RefusedScaleTest, IsNamedAndTheWindowIsUnscaled)
{
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_SCALE_FACTOR", GetParam(), 1);
    Start();
    unsetenv("QT_SCALE_FACTOR");
    EXPECT_EQ(client_->Place().width, Layout().clientWidth);
    EXPECT_EQ(client_->Place().height, Layout().clientHeight);
    ClickButton();
    ExpectPicture();
    client_->RequestClose();
    EXPECT_EQ(program_->Wait(kWindowTimeout), 0);
    EXPECT_NE(program_->StandardError().find(std::string("QT_SCALE_FACTOR \"") + GetParam() +
                                             "\" is not a scale factor from 1 to 16: using 1"),
              std::string::npos)
        << program_->StandardError();
}

INSTANTIATE_TEST_SUITE_P(Values, RefusedScaleTest,
                         ::testing::Values("0", "0.75", "0.5", "-1", "nan", "inf", "1e9", "200",
                                           "two"),
                         [](const ::testing::TestParamInfo<const char*>& scale) {
                             std::string name;
                             for (const char c : std::string(scale.param)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             }
                             return "Scale" + name;
                         });

} // namespace
