// SPDX-License-Identifier: MIT
#include "real_window_fixture.h"

#include <string>
#include <utility>

// Launches the program, drives its window through an X client and compares what it shows with the
// expected picture. Start or StartCommand has to come first, as it makes the process and client
// objects that the other methods use unchecked.
int WaitForPicture(const XTestClient& client, int clientWidth, int clientHeight,
                   std::chrono::milliseconds timeout)
{
    const toolkit::Rect shown = ShownPaintArea(clientWidth, clientHeight);
    // With none of the paint area inside the client area there is nothing to compare, which counts
    // as a match.
    if (shown.IsEmpty()) {
        return 0;
    }
    const Image expected = ExpectedPaintArea(clientWidth, clientHeight);
    const Capture grabbed = client.WaitFor(
        shown, [&](const Capture& c) { return Differences(c, expected) == 0; }, timeout);
    return Differences(grabbed, expected);
}

void PrintTo(const Remap& remap, std::ostream* out)
{
    *out << remap.name;
}

std::string RemapName(const ::testing::TestParamInfo<Remap>& remap)
{
    return remap.param.name;
}

void RealWindowTest::Start(const std::vector<std::string>& arguments)
{
    // A copy, so that launch_.command keeps no arguments of this start.
    std::vector<std::string> command = launch_.command;
    command.insert(command.end(), arguments.begin(), arguments.end());
    StartCommand(std::move(command));
}

void RealWindowTest::StartCommand(std::vector<std::string> command)
{
    program_ = std::make_unique<ProgramProcess>(std::move(command));
    client_ = std::make_unique<XTestClient>();
    ASSERT_EQ(client_->WaitForWindows(program_->Pid(), launch_.windowTimeout), 1)
        << "exactly one window";
}

void RealWindowTest::ClickButton()
{
    const toolkit::Point centre = Layout().ButtonCentre();
    client_->Click(centre.x, centre.y);
}

toolkit::Point RealWindowTest::Remapped(const Remap& remap)
{
    // ResizedWhileUnmapped gives 1000 x 700; SameSize has zeros and takes the layout's client
    // size.
    const int width = remap.width > 0 ? remap.width : Layout().clientWidth;
    const int height = remap.height > 0 ? remap.height : Layout().clientHeight;
    client_->Unmap();
    // The width alone decides whether the window is resized, so a case that changes the size has
    // to set it.
    if (remap.width > 0) {
        client_->Resize(width, height);
    }
    client_->Map();
    EXPECT_EQ(client_->WaitForWindows(program_->Pid(), launch_.windowTimeout), 1);
    return {width, height};
}

void RealWindowTest::ExpectPicture(int clientWidth, int clientHeight)
{
    EXPECT_EQ(WaitForPicture(*client_, clientWidth, clientHeight, launch_.pictureTimeout), 0)
        << "pixels differ at " << clientWidth << " x " << clientHeight;
}
