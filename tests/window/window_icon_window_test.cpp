// SPDX-License-Identifier: MIT
// The real window's icon: _NET_WM_ICON holds the committed icon images, the same pictures as the
// Windows program's MAINICON.
#include "png_reader.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The test starts the program, reads the icon property of its window over a separate X connection
// and cuts the flat word array into images, each a width, a height and then width times height
// pixels. These are compared by position with the PNG files of 16, 32, 48 and 64 pixels, so the
// order of images in the property matters as well as their content.
struct IconImage {
    unsigned long width = 0;
    unsigned long height = 0;
    std::vector<std::uint32_t> pixels;
};

// The window's _NET_WM_ICON, read from a connection of the test's own, split into its images.
std::vector<IconImage> WindowIcon(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        throw std::runtime_error("cannot open the display");
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so this asks for the whole property in one call; a missing
    // property leaves no words and gives an empty list.
    XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0,
                       LONG_MAX / 4, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    std::vector<unsigned long> words;
    if (data != nullptr && format == 32) {
        // Xlib hands format 32 data back as an array of longs, even where a long has 64 bits, so
        // reading it as 32-bit integers would misplace the values.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        words.assign(longs, longs + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    XCloseDisplay(display);
    std::vector<IconImage> images;
    for (std::size_t at = 0; at + 2 <= words.size();) {
        IconImage image{words[at], words[at + 1], {}};
        // A 16 x 16 image at word 0 ends at 2 + 256 = 258, where the next image's width stands.
        const std::size_t end = at + 2 + image.width * image.height;
        if (end > words.size()) {
            ADD_FAILURE() << "_NET_WM_ICON ends inside an image";
            break;
        }
        for (std::size_t i = at + 2; i < end; ++i) {
            image.pixels.push_back(static_cast<std::uint32_t>(words[i]));
        }
        images.push_back(std::move(image));
        at = end;
    }
    return images;
}

DecodedPng CommittedIcon(int size)
{
    return ReadPng(std::string(BURNING_SHIP_SOURCE_DIR) + "/resources/icons/burning-ship-" +
                   std::to_string(size) + ".png");
}

class WindowIconTest : public RealWindowTest {
protected:
    WindowIconTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}
};

TEST_F(WindowIconTest, CarriesTheCommittedIconImages)
{
    Start();
    const std::vector<IconImage> images = WindowIcon(client_->Window());
    // Fatal on a mismatch, because the loop uses each image's index in the four sizes.
    ASSERT_EQ(images.size(), 4U);
    const std::vector<int> sizes{16, 32, 48, 64};
    for (std::size_t i = 0; i < images.size(); ++i) {
        const DecodedPng committed = CommittedIcon(sizes[i]);
        EXPECT_EQ(images[i].width, static_cast<unsigned long>(committed.width));
        EXPECT_EQ(images[i].height, static_cast<unsigned long>(committed.height));
        EXPECT_TRUE(images[i].pixels == committed.pixels) << sizes[i] << " px differs";
    }
    client_->RequestClose();
    EXPECT_EQ(program_->Wait(10s), 0);
    EXPECT_EQ(program_->StandardError(), "");
}

} // namespace
