// SPDX-License-Identifier: MIT
// The real program under a window manager, as on a desktop: the manager frames the window at the
// form's place, minimises and restores it, holds presses while it decides about the focus, and
// may go away under it; a press after another window had the focus. And, with no manager, a press
// while another window has the focus, and two instances side by side.
#include "explorer_model.h"
#include "loaded_main_window.h"
#include "managed_window_fixture.h"
#include "real_window_fixture.h"
#include "window_manager.h"
#include "x_test_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class WindowManagerTest : public ManagedWindowTest,
                          public ::testing::WithParamInterface<WindowManagerCommand> {
protected:
    WindowManagerTest() : ManagedWindowTest(Launch{{BURNING_SHIP_PROGRAM}}, GetParam()) {}
};

// The form's Left and Top place the outer frame, as on Windows: the title bar stays on screen.
TEST_P(WindowManagerTest, FrameAtTheFormsPlaceAndAPressDraws)
{
    StartManaged();
    const LoadedMainWindow loaded = LoadMainWindow();
    const toolkit::Point corner = watcher_.Corner(watcher_.Frame(client_->Window()));
    EXPECT_EQ(corner.x, loaded.left);
    EXPECT_EQ(corner.y, loaded.top);
    EXPECT_GT(client_->Place().y, corner.y) << "the title bar above the client area";
    ClickButton();
    ExpectPicture();
}

TEST_P(WindowManagerTest, PressAfterMinimiseAndRestoreDrawsThePicture)
{
    StartManaged();
    MinimiseAndRestore();
    // Openbox lets no press through before the window shows again.
    ExpectFace();
    ClickButton();
    ExpectPicture();
}

// Without a manager, the window stays where it was, in the root; the next press draws.
TEST_P(WindowManagerTest, PressAfterTheManagerExitsDrawsThePicture)
{
    StartManaged();
    ASSERT_TRUE(manager_.Exit(kWindowTimeout).has_value()) << "the manager did not exit";
    const unsigned long window = client_->Window();
    ASSERT_TRUE(watcher_.WaitUntil(
        [&] { return watcher_.Parent(window) == watcher_.Root() && watcher_.Viewable(window); },
        kWindowTimeout))
        << "the window did not come back to the root";
    ExpectFace();
    ClickButton();
    ExpectPicture();
}

// The manager hands the focus to another window, then back at the press on the button, which is
// a click all the same.
TEST_P(WindowManagerTest, PressAfterAnotherWindowHadTheFocusDrawsThePicture)
{
    StartManaged();
    ExpectFace();
    // Left of and below the program's window, which begins at x = 277.
    ASSERT_TRUE(watcher_.FocusOwnWindow({0, 800, 100, 100}, kWindowTimeout));
    ClickButton();
    ExpectPicture();
}

// The explorer in the manager's frame: the wheel, a drag held as a hand holds it, and keys, which
// reach the window the manager gave the focus to.
TEST_P(WindowManagerTest, WheelDragAndKeysGiveTheViewTheRulesGive)
{
    using explorer_model::Action;
    StartManaged();
    ExpectFace();
    const toolkit::Rect area = Layout().paintArea;
    const std::vector<Action> actions = {
        {Action::Wheel, 2, 500, 200}, {Action::Drag, 300, 300, 251, 377}, {Action::Char, ']'}};
    client_->Turn(2, area.left + 500, area.top + 200);
    client_->Hold(area.left + 300, area.top + 300);
    std::this_thread::sleep_for(100ms); // the user's hold and moves, not waits for the program
    client_->MovePointer(area.left + 280, area.top + 340);
    std::this_thread::sleep_for(50ms);
    client_->MovePointer(area.left + 251, area.top + 377);
    client_->Release();
    client_->PressKey("bracketright");
    const explorer_model::GridCentre centre{Layout().clientWidth / 2, Layout().clientHeight / 2};
    const Image expected = explorer_model::ExpectedPicture(
        explorer_model::ViewAfter(actions, centre), area.Width(), area.Height(), centre);
    const Capture shown = client_->WaitFor(
        area, [&](const Capture& c) { return Differences(c, expected) == 0; },
        launch_.pictureTimeout);
    EXPECT_EQ(Differences(shown, expected), 0);
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowManagerTest, ::testing::Values(kOpenbox, kIceWM, kTwm),
                         [](const ::testing::TestParamInfo<WindowManagerCommand>& param) {
                             return std::string(param.param.name);
                         });

// The manager takes the first press on a window to focus and raise it, and lets it through: a
// press is a click however long the button is held.
class HeldPressTest : public ManagedWindowTest,
                      public ::testing::WithParamInterface<std::chrono::milliseconds> {
protected:
    HeldPressTest() : ManagedWindowTest(Launch{{BURNING_SHIP_PROGRAM}}, kOpenbox) {}
};

TEST_P(HeldPressTest, HeldPressUnderOpenboxDrawsThePicture)
{
    StartManaged();
    const toolkit::Point centre = Layout().ButtonCentre();
    client_->Hold(centre.x, centre.y);
    std::this_thread::sleep_for(GetParam()); // the user's hold, not a wait for the program
    client_->Release();
    ExpectPicture();
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldPressTest, ::testing::Values(20ms, 100ms, 200ms),
                         [](const ::testing::TestParamInfo<std::chrono::milliseconds>& param) {
                             return std::to_string(param.param.count()) + "ms";
                         });

class UnmanagedTest : public RealWindowTest {
protected:
    UnmanagedTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}
};

// The pointer's press goes to the window under it, whichever window has the keyboard focus.
TEST_F(UnmanagedTest, PressWhileAnotherWindowHasTheFocusDrawsThePicture)
{
    Start();
    WindowWatcher watcher;
    // Left of the program's window, which begins at x = 277.
    ASSERT_TRUE(watcher.FocusOwnWindow({0, 0, 100, 100}, kWindowTimeout));
    ClickButton();
    ExpectPicture();
}

// A second instance of the program opens its window over the first's; moved aside, it leaves
// the first to be pressed, and each draws its own picture. A screen that holds both.
class TwoInstancesTest : public RealWindowTest {
protected:
    TwoInstancesTest()
        : RealWindowTest(
              Launch{{BURNING_SHIP_PROGRAM}, kWindowTimeout, kWindowTimeout, "2048x1536x24"})
    {}
};

TEST_F(TwoInstancesTest, EachDrawsOnItsPress)
{
    Start();
    ProgramProcess second({BURNING_SHIP_PROGRAM});
    XTestClient secondClient;
    ASSERT_EQ(secondClient.WaitForWindows(second.Pid(), kWindowTimeout), 1);
    secondClient.Move(1150, 700);
    ClickButton();
    ExpectPicture();
    const toolkit::Point centre = Layout().ButtonCentre();
    secondClient.Click(centre.x, centre.y);
    EXPECT_EQ(
        WaitForPicture(secondClient, Layout().clientWidth, Layout().clientHeight, kWindowTimeout),
        0);
    ClickButton();
    ExpectPicture();
    secondClient.RequestClose();
    EXPECT_EQ(second.Wait(kWindowTimeout), 0);
}

} // namespace
