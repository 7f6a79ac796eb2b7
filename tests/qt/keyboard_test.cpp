// SPDX-License-Identifier: MIT
// The keyboard of the Qt program on X11: the button has the focus from the start and shows it,
// wherever the keys reach the program.
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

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

struct KeysCase {
    const char* name;
    // Where the pointer rests: keys follow it without a window manager.
    toolkit::Point pointer;
    // The X focus set on the top-level, as a window manager sets it.
    bool focusLikeAManager;
    std::vector<const char*> keys;
};

void PrintTo(const KeysCase& keysCase, std::ostream* out)
{
    *out << keysCase.name;
}

class KeyboardTest : public RealWindowTest, public ::testing::WithParamInterface<KeysCase> {
protected:
    KeyboardTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}
};

TEST_P(KeyboardTest, KeysPressTheFocusedButton)
{
    const KeysCase& keysCase = GetParam();
    Start();
    if (keysCase.focusLikeAManager) {
        client_->Focus();
    }
    client_->MovePointer(keysCase.pointer.x, keysCase.pointer.y);
    for (const char* key : keysCase.keys) {
        client_->PressKey(key);
    }
    ExpectPicture();
}

// The controls reach (833, 670) of the 864 x 687 client area; beyond them is the top-level alone.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardTest,
    ::testing::Values(KeysCase{"SpaceOverTheControls", {600, 300}, false, {"space"}},
                      KeysCase{"SpaceBesideTheControls", {850, 680}, false, {"space"}},
                      KeysCase{"EnterBesideTheControls", {850, 680}, false, {"Return"}},
                      KeysCase{"TabKeepsTheFocus", {850, 680}, false, {"Tab", "space"}},
                      KeysCase{"FocusedTopLevel", {1270, 1010}, true, {"space"}}),
    [](const ::testing::TestParamInfo<KeysCase>& param) { return param.param.name; });

} // namespace
