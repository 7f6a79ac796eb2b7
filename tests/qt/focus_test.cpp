// SPDX-License-Identifier: MIT
// The focus of the Qt program on X11: the button has it from the start and shows it. The keys
// that press it are the window suite's (tests/window).
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

// Qt draws the button of the active window tinted by its highlight and that of an inactive one
// in greys only: a tinted pixel is the focus shown, whatever the style draws besides.
bool ShowsTheFocus(const Capture& button)
{
    return std::ranges::any_of(button.pixels, [](std::uint32_t pixel) {
        const std::uint32_t red = (pixel >> 16U) & 0xFFU;
        const std::uint32_t green = (pixel >> 8U) & 0xFFU;
        const std::uint32_t blue = pixel & 0xFFU;
        return red != green || green != blue;
    });
}

class FocusTest : public RealWindowTest {
protected:
    FocusTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}

    // Whether the button comes to show the focus (or to stop showing it) within the timeout.
    [[nodiscard]] bool ButtonComesTo(bool focused) const
    {
        const Capture button = client_->WaitFor(
            Layout().button, [&](const Capture& c) { return ShowsTheFocus(c) == focused; },
            kWindowTimeout);
        return ShowsTheFocus(button) == focused;
    }
};

// Focused from the start: the look changes when the focus leaves, and again when the top-level
// gets the focus back as a window manager gives it.
TEST_F(FocusTest, ButtonShowsTheFocusFromTheStartAndAgainWhenTheTopLevelGetsIt)
{
    Start();
    EXPECT_TRUE(ButtonComesTo(true)) << "the button did not show the focus at start";
    client_->Unfocus();
    EXPECT_TRUE(ButtonComesTo(false)) << "the button kept the focus's look without the focus";
    client_->Focus();
    EXPECT_TRUE(ButtonComesTo(true)) << "the focus given to the top-level did not show";
}

} // namespace
