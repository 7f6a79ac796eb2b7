// SPDX-License-Identifier: MIT
// The README's screenshot: the real window after a click, on a private X server, captured once
// its picture is exact and saved as the PNG file named on the command line. A tool run by
// scripts/update-screenshot, not a test.
#include "pngfile/png_writer.h"
#include "real_window_fixture.h"

#include <chrono>
#include <exception>
#include <iostream>

namespace {

using namespace std::chrono_literals;

int TakeScreenshot(const char* path)
{
    const VirtualXServer server;
    const ProgramProcess program({BURNING_SHIP_PROGRAM});
    XTestClient client;
    if (client.WaitForWindows(program.Pid(), kWindowTimeout) != 1) {
        std::cerr << "take-screenshot: the program showed no window\n";
        return 1;
    }
    const MainLayout& layout = StoredMainLayout();
    const toolkit::Point button = layout.ButtonCentre();
    client.Click(button.x, button.y);
    client.MovePointer(-100, 300); // off the window, so that the button is shown at rest
    if (WaitForPicture(client, layout.clientWidth, layout.clientHeight, 10s) != 0) {
        std::cerr << "take-screenshot: the picture on the screen is not the exact one\n";
        return 1;
    }
    const Capture shown = client.Grab({0, 0, layout.clientWidth, layout.clientHeight});
    pngfile::WritePng(path, shown.width, shown.height, shown.pixels, pngfile::Channels::Rgb);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: take-screenshot FILE.png\n";
        return 2;
    }
    try {
        return TakeScreenshot(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "take-screenshot: " << error.what() << '\n';
        return 1;
    }
}
