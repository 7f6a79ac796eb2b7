// SPDX-License-Identifier: MIT
// burning-ship-render's file against the real screen: the paint area captured after a click at
// the same client size holds the file's pixels exactly.
#include "png_reader.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

class RenderCapture : public RealWindowTest {
protected:
    RenderCapture() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}
};

TEST_F(RenderCapture, FileEqualsThePaintAreaOnTheScreenAfterAClick)
{
    const std::filesystem::path out =
        std::filesystem::path(testing::TempDir()) / "render-capture-test.png";
    ProgramProcess render({BURNING_SHIP_RENDER, out.string()});
    ASSERT_EQ(render.Wait(30s), 0) << render.StandardError();
    const DecodedPng png = ReadPng(out);
    std::filesystem::remove(out);
    const Image file{png.width, png.height, png.pixels};
    const toolkit::Rect area = Layout().paintArea;
    ASSERT_EQ(file.width, area.Width());
    ASSERT_EQ(file.height, area.Height());

    Start();
    ClickButton();
    const Capture shown = client_->WaitFor(
        area, [&](const Capture& c) { return Differences(c, file) == 0; }, 10s);
    EXPECT_EQ(Differences(shown, file), 0);
}

} // namespace
