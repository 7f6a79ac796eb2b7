// SPDX-License-Identifier: MIT
// The lean program's context menu on the real window: opened by a right click on the paint area,
// it shows over the picture at the pointer; a click on an item or the keys choose it, Escape or
// a click elsewhere close it and change nothing. A keyboard another client holds for a moment
// does not stop it.
#include "real_window_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The menu's face, where no item is lit.
constexpr std::uint32_t kMenuFace = 0xF9F9F9U;

class PopupMenuTest;

struct MenuCase {
    const char* name;
    // Opens the menu and does something in it; the point where the menu's corner is.
    std::function<toolkit::Point(PopupMenuTest&)> act;
    bool zoomsIn; // the first item, "Zoom in", chosen; otherwise nothing chosen
};

class PopupMenuTest : public RealWindowTest, public ::testing::WithParamInterface<MenuCase> {
public:
    PopupMenuTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ClickButton();
        ExpectPicture();
        client_->Focus();
        input_ = XOpenDisplay(nullptr);
        ASSERT_NE(input_, nullptr);
    }

    void TearDown() override
    {
        if (input_ != nullptr) {
            XCloseDisplay(input_);
        }
    }

    // A press and release of a pointer button where the pointer is.
    void Button(unsigned button) const
    {
        XTestFakeButtonEvent(input_, button, True, CurrentTime);
        XTestFakeButtonEvent(input_, button, False, CurrentTime);
        XSync(input_, False);
    }

    void Key(const char* name) const
    {
        const KeyCode code = XKeysymToKeycode(input_, XStringToKeysym(name));
        XTestFakeKeyEvent(input_, code, True, CurrentTime);
        XTestFakeKeyEvent(input_, code, False, CurrentTime);
        XSync(input_, False);
    }

    // A right click on the paint area; the menu opens at the pointer.
    toolkit::Point RightClick()
    {
        const toolkit::Point at{PaintArea().left + 200, PaintArea().top + 150};
        client_->MovePointer(at.x, at.y);
        Button(3);
        ExpectMenuAt(at);
        return at;
    }

    // A click at a point of the client area.
    void ClickAt(toolkit::Point at)
    {
        client_->MovePointer(at.x, at.y);
        Button(1);
    }

    // The menu's top margin, below its border, shows its face. The menu is a window of its own
    // over the program's: only the screen shows both.
    void ExpectMenuAt(toolkit::Point at) const
    {
        const WindowPlace place = client_->Place();
        const auto faceOnly = [&] {
            XImage* image = XGetImage(input_, XDefaultRootWindow(input_), place.x + at.x + 3,
                                      place.y + at.y + 2, 57, 1, AllPlanes, ZPixmap);
            if (image == nullptr) {
                return false;
            }
            bool face = true;
            for (int x = 0; x < 57; ++x) {
                face = face && (XGetPixel(image, x, 0) & 0xFFFFFFU) == kMenuFace;
            }
            XDestroyImage(image);
            return face;
        };
        const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
        while (!faceOnly() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(faceOnly()) << "no menu at (" << at.x << ", " << at.y << ")";
    }

    // Whether the menu holds the keyboard, so that the keys go to it.
    [[nodiscard]] bool MenuHoldsKeys() const
    {
        return client_->WaitForKeyboardGrab(kWindowTimeout);
    }

    // The first item's middle, for a menu whose corner is at this point.
    [[nodiscard]] static toolkit::Point FirstItem(toolkit::Point corner)
    {
        return {corner.x + 60, corner.y + 14};
    }

    [[nodiscard]] static toolkit::Rect PaintArea()
    {
        return ShownPaintArea(Layout().clientWidth, Layout().clientHeight);
    }

    Display* input_ = nullptr;
};

void PrintTo(const MenuCase& menuCase, std::ostream* out)
{
    *out << menuCase.name;
}

const MenuCase kCases[] = {
    {"ClickOnAnItem",
     [](PopupMenuTest& t) {
         const toolkit::Point at = t.RightClick();
         t.ClickAt(PopupMenuTest::FirstItem(at));
         return at;
     },
     true},
    {"DownAndEnter",
     [](PopupMenuTest& t) {
         const toolkit::Point at = t.RightClick();
         t.Key("Down");
         t.Key("Return");
         return at;
     },
     true},
    {"Escape",
     [](PopupMenuTest& t) {
         const toolkit::Point at = t.RightClick();
         t.Key("Escape");
         return at;
     },
     false},
    {"ClickOutside",
     [](PopupMenuTest& t) {
         const toolkit::Point at = t.RightClick();
         // On the button: the click closes the menu and presses nothing.
         t.ClickAt(StoredMainLayout().ButtonCentre());
         return at;
     },
     false},
    {"UpThenDownAndEnter",
     [](PopupMenuTest& t) {
         // The release of the opening click chooses nothing; Up lights the last item that can be
         // chosen, Down from there the first.
         const toolkit::Point at = t.RightClick();
         t.Key("Up");
         t.Key("Down");
         t.Key("KP_Enter");
         return at;
     },
     true},
    {"KeyboardHeldAMomentByAnotherClient",
     [](PopupMenuTest& t) {
         // Another client holds the keyboard as the menu opens and lets it go soon after: the menu
         // takes it then.
         Display* other = XOpenDisplay(nullptr);
         EXPECT_EQ(XGrabKeyboard(other, XDefaultRootWindow(other), False, GrabModeAsync,
                                 GrabModeAsync, CurrentTime),
                   GrabSuccess);
         XSync(other, False);
         std::thread release([other] {
             std::this_thread::sleep_for(60ms);
             XUngrabKeyboard(other, CurrentTime);
             XSync(other, False);
         });
         const toolkit::Point at = t.RightClick();
         release.join();
         XCloseDisplay(other);
         EXPECT_TRUE(t.MenuHoldsKeys());
         t.Key("Down");
         t.Key("Return");
         return at;
     },
     true},
};

TEST_P(PopupMenuTest, ChoosesOrClosesAsTheUserDoes)
{
    (void)GetParam().act(*this);
    // Gone from the screen either way, once the program has handled all of it.
    ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout));
    if (!GetParam().zoomsIn) {
        ExpectPicture();
        return;
    }
    const Capture chosen = client_->WaitForSettled(PaintArea(), kWindowTimeout);
    // The same view by the keys: back to the button's, then zoomed in at the centre.
    Key("Home");
    ExpectPicture();
    Key("KP_Add");
    ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout));
    const Capture keyed = client_->WaitForSettled(PaintArea(), kWindowTimeout);
    EXPECT_EQ(Differences(chosen, keyed), 0);
    EXPECT_NE(Differences(keyed, ExpectedPaintArea(Layout().clientWidth, Layout().clientHeight)), 0)
        << "the key did not zoom";
}

INSTANTIATE_TEST_SUITE_P(Menu, PopupMenuTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MenuCase>& menuCase) {
                             return std::string(menuCase.param.name);
                         });

} // namespace
