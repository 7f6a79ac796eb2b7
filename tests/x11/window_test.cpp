// The real program in a real window on a private X server, driven with real input.
#include "expected_picture.h"
#include "program_process.h"
#include "virtual_x_server.h"
#include "x_test_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

using namespace std::chrono_literals;

class WindowTest : public ::testing::Test {
protected:
    void Start(std::vector<std::string> arguments = {})
    {
        arguments.insert(arguments.begin(), BURNING_SHIP_PROGRAM);
        program_ = std::make_unique<ProgramProcess>(std::move(arguments));
        client_ = std::make_unique<XTestClient>();
        ASSERT_EQ(client_->WaitForWindows(program_->Pid(), kWindowTimeout), 1)
            << "exactly one window";
    }

    // Waits until the paint area shows the picture for this client size.
    void ExpectPicture(int clientWidth = 864, int clientHeight = 687)
    {
        EXPECT_EQ(WaitForPicture(*client_, clientWidth, clientHeight, kWindowTimeout), 0)
            << "pixels differ";
    }

    VirtualXServer server_;
    std::unique_ptr<ProgramProcess> program_;
    std::unique_ptr<XTestClient> client_;
};

TEST_F(WindowTest, OpensOneWindowAtItsPlaceWhateverTheArguments)
{
    Start({"--geometry", "10x10", "-display", ":0"});
    const WindowPlace place = client_->Place();
    EXPECT_EQ(place.x, 277);
    EXPECT_EQ(place.y, 1);
    EXPECT_EQ(place.width, 864);
    EXPECT_EQ(place.height, 687);
    EXPECT_EQ(client_->Title(), "Form1");
    EXPECT_EQ(client_->ClassHint(), "burning-ship/BurningShip");
}

TEST_F(WindowTest, ClickDrawsThePictureExactly)
{
    Start();
    // The window's own background, once the first exposure has been answered.
    const auto background = [](const Capture& c) {
        return c.At(0, 0) == 0xF0F0F0U && c.At(400, 300) == 0xF0F0F0U;
    };
    EXPECT_TRUE(background(client_->WaitFor(kPaintArea, background, kWindowTimeout)));
    client_->Click(kButtonX, kButtonY);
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
    client_->Click(kButtonX, kButtonY);
    ExpectPicture();
    client_->Unmap();
    client_->Map();
    ASSERT_EQ(client_->WaitForWindows(program_->Pid(), kWindowTimeout), 1);
    ExpectPicture();
}

TEST_F(WindowTest, ClickAfterResizeFollowsTheNewClientSize)
{
    Start();
    client_->Resize(1000, 700);
    client_->Click(kButtonX, kButtonY);
    ExpectPicture(1000, 700);
}

TEST_F(WindowTest, CloseRequestEndsWithStatusZero)
{
    Start();
    client_->Click(kButtonX, kButtonY);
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
