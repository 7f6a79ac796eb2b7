// SPDX-License-Identifier: MIT
// The real button on the screen: its caption drawn inside it and centred, its focused and
// pressed looks told apart from the one at rest, and Space held on it as the server repeats it.
#include "present_counter.h"
#include "real_window_fixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using toolkit::Rect;

class ButtonTest : public RealWindowTest {
protected:
    ButtonTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}

    // A window starts with the focus as far as it knows; it learns of the focus's leaving only
    // once it had been given it.
    void TakeTheFocusAway()
    {
        client_->Focus();
        client_->Unfocus();
    }

    // The button as the screen shows it once two grabs in a row agree, its look settled.
    [[nodiscard]] Capture SettledButton() const
    {
        return client_->WaitForSettled(Layout().button, kWindowTimeout);
    }

    // Waits until the button no longer looks as before; returns what it shows then.
    [[nodiscard]] Capture ButtonChangedFrom(const Capture& before) const
    {
        return client_->WaitFor(
            Layout().button, [&](const Capture& c) { return c.pixels != before.pixels; },
            kWindowTimeout);
    }
};

// The caption's ink: the pixels in the caption's colour, black.
Rect InkBounds(const Capture& button)
{
    Rect ink{button.width, button.height, 0, 0};
    for (int y = 0; y < button.height; ++y) {
        for (int x = 0; x < button.width; ++x) {
            if (button.At(x, y) == 0x000000U) {
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
            }
        }
    }
    return ink;
}

TEST_F(ButtonTest, CaptionLiesInsideTheButtonCentredWithinAPixel)
{
    Start();
    // The button at rest and without the focus, whose dotted frame is in the caption's colour.
    client_->MovePointer(-100, 300);
    TakeTheFocusAway();
    const Capture button = SettledButton();
    ASSERT_EQ(button.At(0, 0), 0xADADADU) << "the border of the button at rest";
    const Rect ink = InkBounds(button);
    ASSERT_FALSE(ink.IsEmpty()) << "no caption drawn";
    // Inside the 1 px border.
    EXPECT_GE(ink.left, 1);
    EXPECT_GE(ink.top, 1);
    EXPECT_LE(ink.right, button.width - 1);
    EXPECT_LE(ink.bottom, button.height - 1);
    // Twice the distance between the ink's centre and the button's, in pixels.
    EXPECT_LE(std::abs(ink.left + ink.right - button.width), 2)
        << "ink " << ink.left << " .. " << ink.right << " of " << button.width;
    EXPECT_LE(std::abs(ink.top + ink.bottom - button.height), 2)
        << "ink " << ink.top << " .. " << ink.bottom << " of " << button.height;
}

TEST_F(ButtonTest, FocusedAndPressedLooksDifferFromTheNormalOne)
{
    Start();
    client_->MovePointer(-100, 300);
    TakeTheFocusAway();
    const Capture normal = SettledButton();
    client_->Focus();
    const Capture focused = ButtonChangedFrom(normal);
    EXPECT_NE(focused.pixels, normal.pixels) << "the focus does not show";
    const toolkit::Point centre = Layout().ButtonCentre();
    client_->Hold(centre.x, centre.y);
    const Capture pressed = client_->WaitFor(
        Layout().button,
        [&](const Capture& c) { return c.pixels != focused.pixels && c.pixels != normal.pixels; },
        kWindowTimeout);
    client_->Release();
    EXPECT_NE(pressed.pixels, normal.pixels) << "the press does not show";
    EXPECT_NE(pressed.pixels, focused.pixels) << "the press does not show";
    // Let go over the button, the press is a click.
    ExpectPicture();
}

// A key held on the program's window from a connection of its own, which also sees each press
// that the window is sent: the first, then the server's repeats.
class HeldKey {
public:
    HeldKey(unsigned long window, KeySym key) : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr) {
            throw std::runtime_error("the key's connection cannot be opened");
        }
        code_ = XKeysymToKeycode(display_, key);
        XSelectInput(display_, window, KeyPressMask);
        XSync(display_, False);
    }
    ~HeldKey() { XCloseDisplay(display_); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;
    HeldKey(HeldKey&&) = delete;
    HeldKey& operator=(HeldKey&&) = delete;

    void Press() { Fake(True); }
    void Release() { Fake(False); }

    [[nodiscard]] int Presses()
    {
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
            presses_ += event.type == KeyPress && event.xkey.keycode == code_ ? 1 : 0;
        }
        return presses_;
    }

private:
    void Fake(Bool down)
    {
        XTestFakeKeyEvent(display_, code_, down, CurrentTime);
        XSync(display_, False);
    }

    Display* display_;
    unsigned code_ = 0;
    int presses_ = 0;
};

// The times each thread of the process but its first has gone to sleep so far, by thread id: the
// pool's workers sleep again after each wake.
std::map<std::string, long> WorkerSleeps(pid_t pid)
{
    std::map<std::string, long> sleeps;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        const std::string id = task.path().filename().string();
        if (id == std::to_string(pid)) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("voluntary_ctxt_switches:")) {
                sleeps[id] = std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return sleeps;
}

// The server repeats a held key soon and often, so that a second's hold makes dozens of presses.
class HeldSpaceTest : public RealWindowTest {
protected:
    HeldSpaceTest()
        : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM},
                                kWindowTimeout,
                                kWindowTimeout,
                                "1280x1024x24",
                                {"-ardelay", "100", "-arinterval", "20"}})
    {}
};

// As on a native button: the press shows, the server's repeats change nothing (they neither
// press it again nor wake the threads that draw), and the release clicks once.
TEST_F(HeldSpaceTest, RepeatsNeitherPressAgainNorWakeTheWorkersAndTheReleaseClicksOnce)
{
    Start();
    client_->MovePointer(-100, 300);
    client_->Focus();
    const pid_t pid = program_->Pid();
    ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout));
    PresentCounter presents(client_->Window(), Layout().paintArea);
    const int shown = presents.WaitForCount(1, kWindowTimeout);
    HeldKey space(client_->Window(), XK_space);
    const std::map<std::string, long> before = WorkerSleeps(pid);

    space.Press();
    std::this_thread::sleep_for(1s);
    const std::map<std::string, long> held = WorkerSleeps(pid);
    const int presses = space.Presses();
    EXPECT_EQ(presents.Count(), shown) << "a picture while the key is held";
    space.Release();

    ASSERT_GE(presses, 10) << "the server does not repeat the key";
    for (const auto& [id, sleeps] : held) {
        const auto found = before.find(id);
        const long woken = sleeps - (found == before.end() ? 0 : found->second);
        EXPECT_LT(woken, presses / 2) << "thread " << id << " woke for repeats of " << presses;
    }
    EXPECT_EQ(presents.WaitForCount(shown + 1, kWindowTimeout), shown + 1) << "no click";
    ExpectPicture();
    ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout));
    EXPECT_EQ(presents.Count(), shown + 1) << "more than one click";
}

} // namespace
