// SPDX-License-Identifier: MIT
// Keeping what the window shows, read back as other programs read it: Ctrl+C's picture from the
// CLIPBOARD selection by a client of the test's own (whole, or in pieces when larger than a
// request), Ctrl+S's file from the pictures folder, each compared pixel for pixel with the paint
// area on the screen; and the status line saying what was done.
#include "main_window_in_memory.h"
#include "png_reader.h"
#include "real_window_fixture.h"
#include "selection_reader.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kClipboard = "CLIPBOARD";
constexpr const char* kPng = "image/png";

Image Decoded(const std::vector<std::uint8_t>& file)
{
    const DecodedPng png = DecodePng(file);
    Image image{png.width, png.height, png.pixels};
    for (std::uint32_t& pixel : image.pixels) {
        pixel &= 0xFFFFFFU;
    }
    return image;
}

class KeepingTest : public RealWindowTest {
protected:
    KeepingTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}

    void SetUp() override
    {
#ifdef BURNING_SHIP_QT_PROGRAM
        setenv("QT_QPA_PLATFORM", "xcb", 1);
#endif
        pictures_ = fs::temp_directory_path() /
                    ("keeping-test-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pictures_);
        fs::create_directories(pictures_);
        setenv("XDG_PICTURES_DIR", pictures_.c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(Start());
        ClickButton();
        ExpectPicture();
        client_->Focus();
        keys_ = XOpenDisplay(nullptr);
        ASSERT_NE(keys_, nullptr);
    }

    void TearDown() override
    {
        if (keys_ != nullptr) {
            XCloseDisplay(keys_);
        }
        fs::remove_all(pictures_);
    }

    // A key pressed while a modifier is held, as a user presses Ctrl+C.
    void PressWith(const char* modifier, const char* key) const
    {
        const KeyCode held = XKeysymToKeycode(keys_, XStringToKeysym(modifier));
        const KeyCode code = XKeysymToKeycode(keys_, XStringToKeysym(key));
        XTestFakeKeyEvent(keys_, held, True, CurrentTime);
        XTestFakeKeyEvent(keys_, code, True, CurrentTime);
        XTestFakeKeyEvent(keys_, code, False, CurrentTime);
        XTestFakeKeyEvent(keys_, held, False, CurrentTime);
        XSync(keys_, False);
    }

    // Notches of the wheel away from the user, the pointer at a point of the client area.
    void WheelAway(int x, int y, int notches) const
    {
        client_->MovePointer(x, y);
        for (int notch = 0; notch < notches; ++notch) {
            XTestFakeButtonEvent(keys_, 4, True, CurrentTime);
            XTestFakeButtonEvent(keys_, 4, False, CurrentTime);
        }
        XSync(keys_, False);
    }

    [[nodiscard]] static toolkit::Rect PaintArea()
    {
        return ShownPaintArea(Layout().clientWidth, Layout().clientHeight);
    }

    [[nodiscard]] static toolkit::Rect StatusLine()
    {
        const MainWindowInMemory window;
        return window.Form().Label1->BoundsRect();
    }

    // Waits until the status line shows something other than before.
    void ExpectStatusChangedFrom(const Capture& before) const
    {
        const Capture after = client_->WaitFor(
            StatusLine(), [&](const Capture& now) { return now.pixels != before.pixels; },
            kWindowTimeout);
        EXPECT_NE(after.pixels, before.pixels) << "the status line did not change";
    }

    // Copies the paint area until a copy is taken of a picture that stays as it is (a deep view
    // draws on for a while), and returns its clipboard data with the picture shown.
    std::optional<SelectionData> CopySettled(SelectionReader& reader, Capture& shown)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const Capture before = client_->WaitForSettled(PaintArea(), kWindowTimeout);
            PressWith("Control_L", "c");
            if (!reader.WaitForOwner(kClipboard, 10s)) {
                return std::nullopt;
            }
            // The copy of this press, not the one before it: the program has answered by now.
            EXPECT_TRUE(client_->WaitUntilAnswered(kWindowTimeout));
            std::optional<SelectionData> data = reader.Convert(kClipboard, kPng, 10s);
            shown = client_->Grab(PaintArea());
            if (!data || shown.pixels == before.pixels) {
                return data;
            }
        }
        ADD_FAILURE() << "the picture never settled";
        return std::nullopt;
    }

    fs::path pictures_;
    Display* keys_ = nullptr;
};

// What a program without a clipboard yet may do: say so and skip, where the program is another
// back end's; the lean program must have one.
#ifdef BURNING_SHIP_QT_PROGRAM
#define NO_CLIPBOARD() GTEST_SKIP() << "the program offers nothing on the clipboard"
#else
#define NO_CLIPBOARD() FAIL() << "the program offers nothing on the clipboard"
#endif

TEST_F(KeepingTest, CopyOffersThePaintAreaAsPngForAsLongAsItOwnsTheClipboard)
{
    SelectionReader reader;
    const Capture status = client_->Grab(StatusLine());
    Capture shown;
    const std::optional<SelectionData> data = CopySettled(reader, shown);
    if (!data) {
        NO_CLIPBOARD();
    }
    EXPECT_EQ(data->type, kPng);
    const Image copied = Decoded(data->bytes);
    ASSERT_EQ(copied.width, shown.width);
    ASSERT_EQ(copied.height, shown.height);
    EXPECT_EQ(Differences(copied, shown), 0);
    EXPECT_FALSE(data->incremental) << data->bytes.size() << " bytes";
    ExpectStatusChangedFrom(status);

    const std::vector<std::string> targets = reader.Targets(kClipboard, 10s);
    EXPECT_NE(std::ranges::find(targets, kPng), targets.end());
    // Asked again, the same file; and a target not offered is refused.
    const std::optional<SelectionData> again = reader.Convert(kClipboard, kPng, 10s);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes, data->bytes);
#ifndef BURNING_SHIP_QT_PROGRAM
    // Qt answers a target it does not offer with what it has; the lean program refuses it.
    EXPECT_FALSE(reader.Convert(kClipboard, "text/x-no-such-target", 10s));
#endif
}

// A view full of detail (the antenna, zoomed in seven times, at 8 times the steps) makes a file
// larger than one request may carry.
TEST_F(KeepingTest, ALargePictureIsSentInPieces)
{
    const toolkit::Point antenna{PaintArea().left + 121, PaintArea().top + 397};
    WheelAway(antenna.x, antenna.y, 7);
    for (int more = 0; more < 3; ++more) {
        client_->PressKey("bracketright");
    }
    SelectionReader reader;
    Capture shown;
    const std::optional<SelectionData> data = CopySettled(reader, shown);
    if (!data) {
        NO_CLIPBOARD();
    }
    ASSERT_GT(data->bytes.size(), reader.MaxRequestBytes()) << "the view has too little detail";
#ifndef BURNING_SHIP_QT_PROGRAM
    // Qt puts it in one property through the server's big requests; the lean program in pieces.
    EXPECT_TRUE(data->incremental);
    EXPECT_GT(data->pieces, 1);
#endif
    const Image copied = Decoded(data->bytes);
    ASSERT_EQ(copied.width, shown.width);
    ASSERT_EQ(copied.height, shown.height);
    EXPECT_EQ(Differences(copied, shown), 0);
}

#ifndef BURNING_SHIP_QT_PROGRAM
// Without a save dialog, each save goes to the next free name in the pictures folder.
TEST_F(KeepingTest, SaveWritesThePaintAreaToTheNextFreeNameAndSaysSo)
{
    const Capture shown = client_->WaitForSettled(PaintArea(), kWindowTimeout);
    const Capture status = client_->Grab(StatusLine());
    for (const char* name : {"burning-ship-1.png", "burning-ship-2.png"}) {
        PressWith("Control_L", "s");
        ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout));
        const fs::path file = pictures_ / name;
        ASSERT_TRUE(fs::exists(file)) << file;
        const DecodedPng png = ReadPng(file);
        Image saved{png.width, png.height, png.pixels};
        ASSERT_EQ(saved.width, shown.width);
        ASSERT_EQ(saved.height, shown.height);
        EXPECT_EQ(Differences(saved, shown), 0) << name;
    }
    ExpectStatusChangedFrom(status);
}
#endif

} // namespace
