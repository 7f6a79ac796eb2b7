// SPDX-License-Identifier: MIT
// The Windows program's window under Wine as a window manager treats it: under openbox, framed at
// the form's place, minimised and restored, and pressed with the button held. Unmapped and mapped
// again by another client, it is the window suite's (tests/window).
#include "loaded_main_window.h"
#include "managed_window_fixture.h"
#include "real_window_fixture.h"
#include "window_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

const Launch kWine{{"wine", BURNING_SHIP_WINDOWS_EXE}, 60s, 20s};

void UseThePrefix()
{
    setenv("WINEPREFIX", BURNING_SHIP_WINE_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
}

// Ends whatever the program left running in the prefix, so that the next test's Wine starts on
// its own X server.
void EndThePrefix()
{
    ProgramProcess stop({"wineserver", "-k"});
    stop.Wait(20s);
}

class WineManagedTest : public ManagedWindowTest {
protected:
    WineManagedTest() : ManagedWindowTest(kWine, kOpenbox) {}
    static void SetUpTestSuite() { UseThePrefix(); }
    void TearDown() override { EndThePrefix(); }
};

// Under a manager, Wine's window lands with the manager's frame a few pixels inside the form's
// place (3 with openbox), its title bar on screen.
TEST_F(WineManagedTest, FrameAtTheFormsPlaceAndAPressDraws)
{
    StartManaged();
    const LoadedMainWindow loaded = LoadMainWindow();
    const toolkit::Point corner = watcher_.Corner(watcher_.Frame(client_->Window()));
    EXPECT_GE(corner.x, loaded.left);
    EXPECT_LE(corner.x, loaded.left + 8) << "a border, not a default position";
    EXPECT_GE(corner.y, loaded.top);
    EXPECT_LE(corner.y, loaded.top + 8) << "a border, not a default position";
    EXPECT_GT(client_->Place().y, corner.y) << "the title bar above the client area";
    ExpectFace();
    ClickButton();
    ExpectPicture();
}

TEST_F(WineManagedTest, PressAfterMinimiseAndRestoreDrawsThePicture)
{
    StartManaged();
    MinimiseAndRestore();
    ExpectFace();
    ClickButton();
    ExpectPicture();
}

TEST_F(WineManagedTest, HeldPressDrawsThePicture)
{
    StartManaged();
    ExpectFace();
    const toolkit::Point centre = Layout().ButtonCentre();
    client_->Hold(centre.x, centre.y);
    std::this_thread::sleep_for(200ms); // the user's hold, not a wait for the program
    client_->Release();
    ExpectPicture();
}

} // namespace
