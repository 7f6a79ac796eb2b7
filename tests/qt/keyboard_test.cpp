// SPDX-License-Identifier: MIT
// The keyboard of the Qt program on X11: the button has the focus from the start and shows it,
// wherever the keys reach the program.
#include "real_window_fixture.h"
#include "window_manager.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

class FocusTest : public RealWindowTest {
protected:
    FocusTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}

    // The button as the screen shows it once two grabs in a row agree.
    [[nodiscard]] Capture SettledButton() const
    {
        return client_->WaitForSettled(Layout().button, kWindowTimeout);
    }
};

// Focused from the start: the look changes when the focus leaves, and again when the top-level
// gets the focus back as a window manager gives it.
TEST_F(FocusTest, ButtonShowsTheFocusFromTheStartAndAgainWhenTheTopLevelGetsIt)
{
    Start();
    // Without a window manager the program takes the keyboard focus itself once its window is
    // mapped; its look is settled only after that.
    WindowWatcher watcher;
    watcher.Watch(client_->Window());
    ASSERT_TRUE(
        watcher.WaitUntil([&] { return watcher.HasFocus(client_->Window()); }, kWindowTimeout));
    const Capture focused = SettledButton();
    client_->Focus();
    client_->Unfocus();
    const Capture unfocused = client_->WaitFor(
        Layout().button, [&](const Capture& c) { return c.pixels != focused.pixels; },
        kWindowTimeout);
    EXPECT_NE(unfocused.pixels, focused.pixels) << "the button did not show the focus at start";
    client_->Focus();
    const Capture again = client_->WaitFor(
        Layout().button, [&](const Capture& c) { return c.pixels != unfocused.pixels; },
        kWindowTimeout);
    EXPECT_NE(again.pixels, unfocused.pixels) << "the focus given to the top-level did not show";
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
