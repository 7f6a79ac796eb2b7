// The README's screenshot: the real window after a click, captured once its picture is exact and
// saved as BURNING_SHIP_SCREENSHOT; scripts/update-screenshot copies it to docs/.
#include "expected_picture.h"
#include "png_reader.h"
#include "pngfile/png_writer.h"
#include "program_process.h"
#include "virtual_x_server.h"
#include "x_test_client.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

constexpr Rect kClientArea{0, 0, 864, 687};

bool PaintAreaShows(const Capture& capture, const Capture& expected)
{
    for (int y = kPaintArea.top; y < kPaintArea.bottom; ++y) {
        for (int x = kPaintArea.left; x < kPaintArea.right; ++x) {
            if (capture.At(x, y) != expected.At(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST(Screenshot, ClickedWindowIsSavedOnceItsPictureIsExact)
{
    const VirtualXServer server;
    const ProgramProcess program({BURNING_SHIP_PROGRAM});
    XTestClient client;
    ASSERT_EQ(client.WaitForWindows(program.Pid(), kWindowTimeout), 1);
    client.Click(320 + 184 / 2, 648 + 21 / 2);
    client.MovePointer(-100, 300); // off the window, so that the button is shown at rest
    const Capture expected = ExpectedClientArea(864, 687);
    const Capture shown = client.WaitFor(
        kClientArea, [&](const Capture& c) { return PaintAreaShows(c, expected); }, 10s);
    ASSERT_TRUE(PaintAreaShows(shown, expected));

    pngfile::WritePng(BURNING_SHIP_SCREENSHOT, shown.width, shown.height, shown.pixels,
                      pngfile::Channels::Rgb);
    const DecodedPng saved = ReadPng(BURNING_SHIP_SCREENSHOT);
    ASSERT_EQ(saved.width, 864);
    ASSERT_EQ(saved.height, 687);
    EXPECT_EQ(saved.At(400, 300) & 0xFFFFFFU, shown.At(400, 300));
}

} // namespace
