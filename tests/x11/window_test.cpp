// SPDX-License-Identifier: MIT
// The real program in a real window on a private X server, driven with real input.
#include "loaded_main_window.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;

class WindowTest : public RealWindowTest {
protected:
    WindowTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}
};

// The one check of the real window against the window its description makes.
TEST_F(WindowTest, OpensOneWindowAtItsPlaceWhateverTheArguments)
{
    Start({"--geometry", "10x10", "-display", ":0"});
    const LoadedMainWindow loaded = LoadMainWindow();
    const WindowPlace place = client_->Place();
    EXPECT_EQ(place.x, loaded.left);
    EXPECT_EQ(place.y, loaded.top);
    EXPECT_EQ(place.width, loaded.clientWidth);
    EXPECT_EQ(place.height, loaded.clientHeight);
    EXPECT_EQ(client_->Title(), loaded.caption);
    EXPECT_EQ(client_->ClassHint(), BURNING_SHIP_CLASS_HINT);
}

TEST_F(WindowTest, ClickDrawsThePictureExactly)
{
    Start();
    // The window's own background, once the first exposure has been answered.
    const toolkit::Rect area = Layout().paintArea;
    const auto background = [&](const Capture& c) {
        return c.At(0, 0) == 0xF0F0F0U && c.At(area.Width() / 2, area.Height() / 2) == 0xF0F0F0U;
    };
    EXPECT_TRUE(background(client_->WaitFor(area, background, kWindowTimeout)));
    ClickButton();
    ExpectPicture();
}

TEST_F(WindowTest, SpaceClicksTheFocusedButton)
{
    Start();
    client_->MovePointer(600, 300); // keys go to the window under the pointer without a manager
    client_->PressKey("space");
    ExpectPicture();
}

TEST_F(WindowTest, PictureStaysThroughUnmapAndMap)
{
    Start();
    ClickButton();
    ExpectPicture();
    client_->Unmap();
    client_->Map();
    ASSERT_EQ(client_->WaitForWindows(program_->Pid(), kWindowTimeout), 1);
    ExpectPicture();
}

// Unmapped by another client (as a window manager withdraws it), perhaps resized meanwhile, and
// mapped again: the next press draws the picture of the size the window has then.
class RemapTest : public WindowTest, public ::testing::WithParamInterface<Remap> {};

TEST_P(RemapTest, PressAfterUnmapAndMapDrawsThePicture)
{
    Start();
    const toolkit::Point size = Remapped(GetParam());
    ClickButton();
    ExpectPicture(size.x, size.y);
}

INSTANTIATE_TEST_SUITE_P(Remaps, RemapTest, ::testing::ValuesIn(kRemaps), RemapName);

TEST_F(WindowTest, ClickAfterResizeFollowsTheNewClientSize)
{
    Start();
    client_->Resize(1000, 700);
    ClickButton();
    ExpectPicture(1000, 700);
}

TEST_F(WindowTest, CloseRequestEndsWithStatusZero)
{
    Start();
    ClickButton();
    client_->RequestClose();
    EXPECT_EQ(program_->Wait(10s), 0);
}

TEST(NoDisplay, OneLineNamingTheDisplayAndStatusOne)
{
    setenv("DISPLAY", ":4711", 1);
    ProgramProcess program({BURNING_SHIP_PROGRAM});
    EXPECT_EQ(program.Wait(10s), 1);
    const std::string message = program.StandardError();
    EXPECT_NE(message.find(":4711"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

} // namespace
