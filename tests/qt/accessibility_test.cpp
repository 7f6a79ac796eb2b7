// SPDX-License-Identifier: MIT
// The Qt program as an assistive technology sees it on the AT-SPI bus of a private session bus
// (the suite runs under dbus-run-session): the frame and its button with its press action, and
// the action draws the picture.
#include "atspi_press.h"
#include "program_process.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

class AccessibilityTest : public RealWindowTest {
protected:
    AccessibilityTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}
};

TEST_F(AccessibilityTest, PressActionOfTheButtonInTheFrameDrawsThePicture)
{
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
    std::string output;
    // As a screen reader does when it starts: the toolkits then join the accessibility bus.
    ASSERT_EQ(RunClient({"enable"}, output), 0) << output;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    Start();
    EXPECT_EQ(RunClient(AtspiPressArguments(program_->Pid()), output), 0) << output;
    std::cout << output;
    ExpectPicture();
}

} // namespace
