// burning-ship-render's file against the real screen: the paint area captured after a click at
// the same client size holds the file's pixels exactly.
#include "expected_picture.h"
#include "png_reader.h"
#include "program_process.h"
#include "virtual_x_server.h"
#include "x_test_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

// The capture sets the bounds of the walk, so the file's picture has to be at least as large; the
// test asserts its size before the first call.
int Differences(const Capture& capture, const DecodedPng& file)
{
    int count = 0;
    for (int y = 0; y < capture.height; ++y) {
        for (int x = 0; x < capture.width; ++x) {
            // The mask drops the file's top byte, so only the 24 colour bits are compared.
            count += capture.At(x, y) != (file.At(x, y) & 0xFFFFFFU) ? 1 : 0;
        }
    }
    return count;
}

TEST(RenderCapture, FileEqualsThePaintAreaOnTheScreenAfterAClick)
{
    const std::filesystem::path out =
        std::filesystem::path(testing::TempDir()) / "render-capture-test.png";
    // The program writes its file and exits before the test starts its X server, so this run owes
    // nothing to that display.
    ProgramProcess render({BURNING_SHIP_RENDER, out.string()});
    ASSERT_EQ(render.Wait(30s), 0) << render.StandardError();
    const DecodedPng file = ReadPng(out);
    std::filesystem::remove(out);
    ASSERT_EQ(file.width, kPaintArea.Width());
    ASSERT_EQ(file.height, kPaintArea.Height());

    // The server comes first because its constructor sets the DISPLAY that the program and the
    // client start with. Destruction runs in reverse, so the server goes last.
    const VirtualXServer server;
    const ProgramProcess program({BURNING_SHIP_PROGRAM});
    XTestClient client;
    ASSERT_EQ(client.WaitForWindows(program.Pid(), kWindowTimeout), 1);
    // Integer halves put the click at (412, 658).
    client.Click(320 + 184 / 2, 648 + 21 / 2);
    const Capture shown = client.WaitFor(
        kPaintArea, [&](const Capture& c) { return Differences(c, file) == 0; }, 10s);
    // Counting again on the returned capture makes a failure report how many pixels differ.
    EXPECT_EQ(Differences(shown, file), 0);
}

} // namespace
