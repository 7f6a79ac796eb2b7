// SPDX-License-Identifier: MIT
// The real button on the screen: its caption drawn inside it and centred, and its focused and
// pressed looks told apart from the one at rest.
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

class ButtonTest : public RealWindowTest {
protected:
    ButtonTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}

    // A window starts with the focus as far as it knows; it learns of the focus's leaving only
    // once it had been given it.
    void TakeTheFocusAway()
    {
        client_->Focus();
        client_->Unfocus();
    }

    // The button as the screen shows it once two grabs in a row agree, its look settled.
    [[nodiscard]] Capture SettledButton() const
    {
        return client_->WaitForSettled(Layout().button, kWindowTimeout);
    }

    // Waits until the button no longer looks as before; returns what it shows then.
    [[nodiscard]] Capture ButtonChangedFrom(const Capture& before) const
    {
        return client_->WaitFor(
            Layout().button, [&](const Capture& c) { return c.pixels != before.pixels; },
            kWindowTimeout);
    }
};

// The caption's ink: the pixels in the caption's colour, black.
Rect InkBounds(const Capture& button)
{
    Rect ink{button.width, button.height, 0, 0};
    for (int y = 0; y < button.height; ++y) {
        for (int x = 0; x < button.width; ++x) {
            if (button.At(x, y) == 0x000000U) {
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
            }
        }
    }
    return ink;
}

TEST_F(ButtonTest, CaptionLiesInsideTheButtonCentredWithinAPixel)
{
    Start();
    // The button at rest and without the focus, whose dotted frame is in the caption's colour.
    client_->MovePointer(-100, 300);
    TakeTheFocusAway();
    const Capture button = SettledButton();
    ASSERT_EQ(button.At(0, 0), 0xADADADU) << "the border of the button at rest";
    const Rect ink = InkBounds(button);
    ASSERT_FALSE(ink.IsEmpty()) << "no caption drawn";
    // Inside the 1 px border.
    EXPECT_GE(ink.left, 1);
    EXPECT_GE(ink.top, 1);
    EXPECT_LE(ink.right, button.width - 1);
    EXPECT_LE(ink.bottom, button.height - 1);
    // Twice the distance between the ink's centre and the button's, in pixels.
    EXPECT_LE(std::abs(ink.left + ink.right - button.width), 2)
        << "ink " << ink.left << " .. " << ink.right << " of " << button.width;
    EXPECT_LE(std::abs(ink.top + ink.bottom - button.height), 2)
        << "ink " << ink.top << " .. " << ink.bottom << " of " << button.height;
}

TEST_F(ButtonTest, FocusedAndPressedLooksDifferFromTheNormalOne)
{
    Start();
    client_->MovePointer(-100, 300);
    TakeTheFocusAway();
    const Capture normal = SettledButton();
    client_->Focus();
    const Capture focused = ButtonChangedFrom(normal);
    EXPECT_NE(focused.pixels, normal.pixels) << "the focus does not show";
    const toolkit::Point centre = Layout().ButtonCentre();
    client_->Hold(centre.x, centre.y);
    const Capture pressed = client_->WaitFor(
        Layout().button,
        [&](const Capture& c) { return c.pixels != focused.pixels && c.pixels != normal.pixels; },
        kWindowTimeout);
    client_->Release();
    EXPECT_NE(pressed.pixels, normal.pixels) << "the press does not show";
    EXPECT_NE(pressed.pixels, focused.pixels) << "the press does not show";
    // Let go over the button, the press is a click.
    ExpectPicture();
}

} // namespace
