// SPDX-License-Identifier: MIT
// A window as large as X allows: the program stays connected, answers a click with the exact
// picture, keeps it through an unmap and a map, and shows the background around its controls.
#include "process_stats.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using toolkit::Point;
using toolkit::Rect;

constexpr int kLargestSide = 32767;
constexpr std::uint32_t kBackground = 0xF0F0F0;

class HugeWindowTest : public RealWindowTest {
protected:
    HugeWindowTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}

    // Waits until the window has the size asked for and the program has answered it.
    void ResizeTo(int width, int height)
    {
        client_->Resize(width, height);
        const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
        while (client_->Place().width != width && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout, {width - 1, height - 1}));
    }
};

TEST_F(HugeWindowTest, LargestWindowDrawsExactlyAndStaysConnected)
{
    Start();
    ResizeTo(kLargestSide, kLargestSide);
    ASSERT_TRUE(Running()) << program_->StandardError();
    ClickButton();
    ExpectPicture(kLargestSide, kLargestSide);

    // Points outside the controls, on the part of the window that the screen shows.
    const Rect area = Layout().paintArea;
    const Rect button = Layout().button;
    const Point outside[] = {{2, 2},
                             {area.right + 10, area.top + 100},
                             {area.left + 100, area.bottom + 2},
                             {button.right + 40, button.top + 5},
                             {900, 900}};
    for (const Point point : outside) {
        const Capture grabbed = client_->WaitFor(
            {point.x, point.y, point.x + 1, point.y + 1},
            [](const Capture& c) { return c.At(0, 0) == kBackground; }, kWindowTimeout);
        EXPECT_EQ(grabbed.At(0, 0), kBackground) << point.x << ", " << point.y;
    }

    // Retained at this size too: unmapped and mapped again, the window shows the same picture.
    client_->Unmap();
    client_->Map();
    ASSERT_EQ(client_->WaitForWindows(program_->Pid(), kWindowTimeout), 1);
    ExpectPicture(kLargestSide, kLargestSide);

    const long resident = ResidentKiB(program_->Pid());
    RecordProperty("resident_kib", std::to_string(resident));
    std::cout << "resident at " << kLargestSide << " x " << kLargestSide << ": " << resident
              << " KiB\n";
    EXPECT_TRUE(Running()) << program_->StandardError();
}

} // namespace
