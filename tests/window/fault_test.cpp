// SPDX-License-Identifier: MIT
// The real program when things go wrong around it: the X server dies, the client area becomes
// tiny or huge, clicks come in a burst, the window is closed in the middle of a drawing.
#include "present_counter.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

// The paint area lies on the screen at every client size: the window stays at its stored place
// and the area ends well inside the 1280 x 1024 screen, so only the client size clips it.
class FaultTest : public RealWindowTest {
protected:
    FaultTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}, kWindowTimeout, 20s}) {}

    void Start()
    {
        RealWindowTest::Start();
        // The first exposure has been shown once the program answers a later one.
        ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout));
    }

    // Presses the button: with the pointer when the button lies inside the client area, else with
    // the space bar, the pointer over the window so that the key goes to it.
    void PressButton(int clientWidth, int clientHeight)
    {
        const Rect button = Layout().button;
        if (Rect{0, 0, clientWidth, clientHeight}.Intersect(button) == button) {
            ClickButton();
        } else {
            client_->MovePointer(0, 0);
            client_->PressKey("space");
        }
    }
    void PressButton() { PressButton(Layout().clientWidth, Layout().clientHeight); }

    // The program's end once the server is gone: soon, non-zero, saying why.
    void ExpectExitForLostServer()
    {
        // The test's own connection would take the test process down with the server.
        client_.reset();
        server_.Kill();
        const std::optional<int> status = program_->Wait(3s);
        ASSERT_TRUE(status.has_value()) << "still running 3 s after the server went away";
        EXPECT_NE(*status, 0);
        const std::string message = program_->StandardError();
        EXPECT_NE(message.find("lost the connection to the X server"), std::string::npos)
            << "status " << *status << ", standard error: " << message;
    }
};

TEST_F(FaultTest, LostServerWhileIdleEndsTheProgramWithAMessage)
{
    Start();
    PressButton();
    ExpectPicture();
    ExpectExitForLostServer();
}

TEST_F(FaultTest, LostServerDuringADrawingEndsTheProgramWithAMessage)
{
    Start();
    PressButton();
    ExpectExitForLostServer();
}

// Where the server goes in the middle of a write, the write raises SIGPIPE; that timing is rare,
// so the signal is raised here as the write would raise it.
TEST_F(FaultTest, LostServerUnderAWriteEndsTheProgramWithAMessage)
{
    Start();
    PressButton();
    ASSERT_EQ(kill(program_->Pid(), SIGPIPE), 0);
    ExpectExitForLostServer();
}

TEST_F(FaultTest, TinyAndHugeClientAreasKeepEachPictureExact)
{
    Start();
    // Beyond the extremes, 300 x 200 shows a detailed corner of the picture with the button out
    // of reach, and the stored size a whole one.
    const std::pair<int, int> sizes[] = {
        {1, 1}, {4000, 3000}, {1, 1}, {300, 200}, {Layout().clientWidth, Layout().clientHeight}};
    for (const auto& [width, height] : sizes) {
        client_->Resize(width, height);
        // The press follows the resize as a user's would: once the window has taken its new size.
        ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout, {width - 1, height - 1}));
        PressButton(width, height);
        ExpectPicture(width, height);
        ASSERT_TRUE(Running()) << "after the click at " << width << " x " << height << ": "
                               << program_->StandardError();
    }
}

TEST_F(FaultTest, BurstOfClicksIsHandledInTurn)
{
    Start();
    PresentCounter presents(client_->Window(), Layout().paintArea);
    const int before = presents.Count();
    for (int click = 0; click < 50; ++click) {
        PressButton();
    }
    presents.WaitForCount(before + 50, 60s);
    // Any picture more would come before the answer to an exposure sent after the clicks.
    ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout));
    EXPECT_EQ(presents.Count(), before + 50) << "one picture shown for each click";
    ExpectPicture();
    EXPECT_TRUE(Running());
}

// The press and the close request wait together while the program is stopped, the request
// behind the release: it is already there when the drawing starts, whatever the machine's load.
TEST_F(FaultTest, CloseDuringADrawingIsHonouredOnceTheDrawingIsShown)
{
    Start();
    PresentCounter presents(client_->Window(), Layout().paintArea);
    const int before = presents.Count();
    ASSERT_EQ(kill(program_->Pid(), SIGSTOP), 0);
    PressButton();
    client_->RequestClose();
    ASSERT_EQ(kill(program_->Pid(), SIGCONT), 0);
    EXPECT_EQ(program_->Wait(10s), 0) << program_->StandardError();
    EXPECT_EQ(presents.Count(), before + 1) << "the picture was shown before the window closed";
}

} // namespace
