// The real program when things go wrong around it: the X server dies, the client area becomes
// tiny or huge, clicks come in a burst, the window is closed in the middle of a drawing.
#include "expected_picture.h"
#include "present_counter.h"
#include "process_stats.h"
#include "program_process.h"
#include "virtual_x_server.h"
#include "x_test_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

// The paint area lies on the screen at every client size: the window stays at (277, 1) and the
// area ends at (1109, 641) on the 1280 x 1024 screen, so only the client size clips it.
constexpr Rect kButton{320, 648, 320 + 184, 648 + 21};
constexpr int kClientWidth = 864;
constexpr int kClientHeight = 687;

class FaultTest : public ::testing::Test {
protected:
    void Start()
    {
        program_ = std::make_unique<ProgramProcess>(std::vector<std::string>{BURNING_SHIP_PROGRAM});
        client_ = std::make_unique<XTestClient>();
        ASSERT_EQ(client_->WaitForWindows(program_->Pid(), kWindowTimeout), 1)
            << "exactly one window";
        // The first exposure has been shown once the program is idle.
        ASSERT_TRUE(WaitUntilIdle(program_->Pid(), 200ms, 10s));
    }

    // Presses the button: with the pointer when the button lies inside the client area, else with
    // the space bar, the pointer over the window so that the key goes to it.
    void PressButton(int clientWidth, int clientHeight)
    {
        const Rect client{0, 0, clientWidth, clientHeight};
        if (client.Intersect(kButton) == kButton) {
            client_->Click(kButton.left + kButton.Width() / 2, kButton.top + kButton.Height() / 2);
        } else {
            client_->MovePointer(0, 0);
            client_->PressKey("space");
        }
    }

    // Waits until the part of the paint area inside the client area shows the picture that a
    // click makes at this client size.
    void ExpectPicture(int clientWidth, int clientHeight)
    {
        EXPECT_EQ(WaitForPicture(*client_, clientWidth, clientHeight, 20s), 0)
            << "pixels differ at " << clientWidth << " x " << clientHeight;
    }

    [[nodiscard]] bool Running() const { return !program_->Wait(0ms).has_value(); }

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

    VirtualXServer server_;
    std::unique_ptr<ProgramProcess> program_;
    std::unique_ptr<XTestClient> client_;
};

TEST_F(FaultTest, LostServerWhileIdleEndsTheProgramWithAMessage)
{
    Start();
    PressButton(kClientWidth, kClientHeight);
    ExpectPicture(kClientWidth, kClientHeight);
    ExpectExitForLostServer();
}

TEST_F(FaultTest, LostServerDuringADrawingEndsTheProgramWithAMessage)
{
    Start();
    PressButton(kClientWidth, kClientHeight);
    ExpectExitForLostServer();
}

// Where the server goes in the middle of a write, the write raises SIGPIPE; that timing is rare,
// so the signal is raised here as the write would raise it.
TEST_F(FaultTest, LostServerUnderAWriteEndsTheProgramWithAMessage)
{
    Start();
    PressButton(kClientWidth, kClientHeight);
    ASSERT_EQ(kill(program_->Pid(), SIGPIPE), 0);
    ExpectExitForLostServer();
}

TEST_F(FaultTest, TinyAndHugeClientAreasKeepEachPictureExact)
{
    Start();
    // Beyond the extremes, 300 x 200 shows a detailed corner of the picture with the button out
    // of reach, and the stored size a whole one.
    const std::pair<int, int> sizes[] = {{1, 1}, {4000, 3000}, {1, 1}, {300, 200}, {864, 687}};
    for (const auto& [width, height] : sizes) {
        client_->Resize(width, height);
        PressButton(width, height);
        ExpectPicture(width, height);
        ASSERT_TRUE(Running()) << "after the click at " << width << " x " << height << ": "
                               << program_->StandardError();
    }
}

TEST_F(FaultTest, BurstOfClicksIsHandledInTurnWithFlatMemory)
{
    Start();
    PresentCounter presents(client_->Window(), kPaintArea);
    const int before = presents.Count();
    for (int click = 0; click < 10; ++click) {
        PressButton(kClientWidth, kClientHeight);
    }
    ASSERT_EQ(presents.WaitForCount(before + 10, 30s), before + 10);
    const long residentAfter10 = ResidentKiB(program_->Pid());
    for (int click = 10; click < 50; ++click) {
        PressButton(kClientWidth, kClientHeight);
    }
    presents.WaitForCount(before + 50, 60s);
    ASSERT_TRUE(WaitUntilIdle(program_->Pid(), 300ms, 30s));
    EXPECT_EQ(presents.Count(), before + 50) << "one picture shown for each click";
    const long residentAfter50 = ResidentKiB(program_->Pid());
    std::cout << "VmRSS after 10 clicks: " << residentAfter10
              << " KiB, after 50: " << residentAfter50 << " KiB\n";
    // One picture's worth of slack: the surface alone is 2.3 MiB.
    EXPECT_LE(residentAfter50 - residentAfter10, 1024) << "memory grows with the clicks";
    ExpectPicture(kClientWidth, kClientHeight);
    EXPECT_TRUE(Running());
}

TEST_F(FaultTest, CloseDuringADrawingIsHonouredOnceTheDrawingIsShown)
{
    Start();
    PresentCounter presents(client_->Window(), kPaintArea);
    const int before = presents.Count();
    PressButton(kClientWidth, kClientHeight);
    client_->RequestClose();
    // A drawing takes milliseconds, the request far less; on a loaded machine the drawing may end
    // first.
    std::cout << "the close request came " << (IsBusy(program_->Pid()) ? "during" : "after")
              << " the drawing\n";
    EXPECT_EQ(program_->Wait(10s), 0) << program_->StandardError();
    EXPECT_EQ(presents.Count(), before + 1) << "the picture was shown before the window closed";
}

} // namespace
