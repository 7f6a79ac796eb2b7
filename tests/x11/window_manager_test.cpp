// SPDX-License-Identifier: MIT
// The real program under a window manager, as on a desktop: the manager frames the window at the
// form's place, minimises and restores it, holds presses while it decides about the focus, and
// may go away under it. And, with no manager, a press while another window has the focus.
#include "program_process.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros (None) would otherwise replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kSlice{100};
constexpr std::uint32_t kFace = 0xF0F0F0;

// The test's own connection for watching windows: waits wake on the events it selects, not on
// a clock.
class Watcher {
public:
    Watcher() : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr) {
            throw std::runtime_error("the test cannot open the display");
        }
    }
    ~Watcher() { XCloseDisplay(display_); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;
    Watcher(Watcher&&) = delete;
    Watcher& operator=(Watcher&&) = delete;

    [[nodiscard]] Display* Connection() const { return display_; }
    [[nodiscard]] Window Root() const { return XDefaultRootWindow(display_); }

    // Changes to the window's properties, state and place wake the waits from now on.
    void Watch(Window window, long mask = PropertyChangeMask | StructureNotifyMask)
    {
        XSelectInput(display_, window, mask);
        XSync(display_, False);
    }

    // Checks again at each event until the check passes or the timeout ends.
    bool WaitUntil(const std::function<bool()>& check, std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (!check()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= 0ms) {
                return false;
            }
            // A change that sends no event to this connection is seen within the slice.
            if (XPending(display_) == 0) {
                pollfd wait{ConnectionNumber(display_), POLLIN, 0};
                (void)poll(&wait, 1, static_cast<int>(std::min(left, kSlice).count()));
            }
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
            }
        }
        return true;
    }

    [[nodiscard]] std::optional<long> Long(Window window, const char* name, Atom type) const
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1, False,
                               type, &actual, &format, &count, &after, &data) != Success ||
            data == nullptr) {
            return std::nullopt;
        }
        const std::optional<long> value = count == 1 && format == 32
                                              ? std::optional<long>(*reinterpret_cast<long*>(data))
                                              : std::nullopt;
        XFree(data);
        return value;
    }

    // ICCCM's WM_STATE: NormalState, IconicState, or none for a withdrawn window.
    [[nodiscard]] std::optional<long> State(Window window) const
    {
        return Long(window, "WM_STATE", XInternAtom(display_, "WM_STATE", False));
    }

    [[nodiscard]] bool Viewable(Window window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

    [[nodiscard]] Window Parent(Window window) const
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) {
            return 0;
        }
        XFree(children);
        return parent;
    }

    // The window's frame: its ancestor that is a child of the root, or the window itself.
    [[nodiscard]] Window Frame(Window window) const
    {
        for (Window parent = Parent(window); parent != 0 && parent != Root();
             parent = Parent(window)) {
            window = parent;
        }
        return window;
    }

    // The outer top-left corner of the window, border included, on the screen.
    [[nodiscard]] toolkit::Point Corner(Window window) const
    {
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth);
        return {x, y};
    }

private:
    Display* display_;
};

// A window manager as a desktop starts it, with its own default configuration.
struct Manager {
    const char* name;
    std::vector<std::string> command;
};

void PrintTo(const Manager& manager, std::ostream* out)
{
    *out << manager.name;
}

const Manager kOpenbox{"Openbox", {"openbox", "--config-file", "/etc/xdg/openbox/rc.xml"}};
const Manager kIceWM{"IceWM", {"env", "ICEWM_PRIVCFG=/nonexistent", "icewm"}};

std::string NameOf(const ::testing::TestParamInfo<Manager>& param)
{
    return param.param.name;
}

// The program started under a window manager, once the manager manages the screen.
class ManagedTest : public RealWindowTest {
protected:
    explicit ManagedTest(const Manager& manager)
        : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}), manager_(manager.command)
    {}

    // The manager answers map requests once it frames a window of the test's own: it may
    // select the root's redirection, and drop the requests, before its start is done.
    void SetUp() override
    {
        Display* display = watcher_.Connection();
        const Window probe = XCreateSimpleWindow(display, watcher_.Root(), 0, 0, 10, 10, 0, 0, 0);
        watcher_.Watch(probe, StructureNotifyMask);
        const bool framed = watcher_.WaitUntil(
            [&] {
                if (watcher_.Parent(probe) != watcher_.Root() && watcher_.Viewable(probe)) {
                    return true;
                }
                XMapWindow(display, probe);
                XSync(display, False);
                return false;
            },
            kWindowTimeout);
        XDestroyWindow(display, probe);
        XSync(display, False);
        ASSERT_TRUE(framed) << "the window manager did not start";
    }

    // Starts the program and waits until the manager shows its window in a frame.
    void StartManaged()
    {
        Start();
        watcher_.Watch(client_->Window());
        ASSERT_TRUE(watcher_.WaitUntil(
            [&] {
                return watcher_.State(client_->Window()) == NormalState &&
                       watcher_.Frame(client_->Window()) != client_->Window();
            },
            kWindowTimeout))
            << "the window is not framed";
    }

    // Waits until the paint area shows the form's face, as before the first press.
    void ExpectFace()
    {
        const toolkit::Rect area = Layout().paintArea;
        const auto face = [&](const Capture& c) {
            return c.At(0, 0) == kFace && c.At(area.Width() / 2, area.Height() / 2) == kFace;
        };
        EXPECT_TRUE(face(client_->WaitFor(area, face, kWindowTimeout)))
            << "the window is not shown";
    }

    ProgramProcess manager_;
    Watcher watcher_;
};

class WindowManagerTest : public ManagedTest, public ::testing::WithParamInterface<Manager> {
protected:
    WindowManagerTest() : ManagedTest(GetParam()) {}
};

// The form's Left and Top place the outer frame, as on Windows: the title bar stays on screen.
TEST_P(WindowManagerTest, FrameAtTheFormsPlaceAndAPressDraws)
{
    StartManaged();
    const Window frame = watcher_.Frame(client_->Window());
    const toolkit::Point corner = watcher_.Corner(frame);
    EXPECT_EQ(corner.x, 277);
    EXPECT_EQ(corner.y, 1);
    EXPECT_GT(client_->Place().y, 1) << "the title bar above the client area";
    ClickButton();
    ExpectPicture();
}

TEST_P(WindowManagerTest, PressAfterMinimiseAndRestoreDrawsThePicture)
{
    StartManaged();
    Display* display = watcher_.Connection();
    const Window window = client_->Window();
    XIconifyWindow(display, window, XDefaultScreen(display));
    XSync(display, False);
    ASSERT_TRUE(watcher_.WaitUntil(
        [&] { return watcher_.State(window) == IconicState && !watcher_.Viewable(window); },
        kWindowTimeout))
        << "not minimised";
    // A client restores its window by mapping it again.
    XMapWindow(display, window);
    XSync(display, False);
    ASSERT_TRUE(watcher_.WaitUntil(
        [&] { return watcher_.State(window) == NormalState && watcher_.Viewable(window); },
        kWindowTimeout))
        << "not restored";
    // A user presses once the window shows again: openbox lets no press through before.
    ExpectFace();
    ClickButton();
    ExpectPicture();
}

// Without a manager, the window stays where it was, in the root; the next press draws.
TEST_P(WindowManagerTest, PressAfterTheManagerExitsDrawsThePicture)
{
    StartManaged();
    ASSERT_EQ(kill(manager_.Pid(), SIGTERM), 0);
    ASSERT_TRUE(manager_.Wait(kWindowTimeout).has_value()) << "the manager did not exit";
    const Window window = client_->Window();
    ASSERT_TRUE(watcher_.WaitUntil(
        [&] { return watcher_.Parent(window) == watcher_.Root() && watcher_.Viewable(window); },
        kWindowTimeout))
        << "the window did not come back to the root";
    ExpectFace();
    ClickButton();
    ExpectPicture();
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowManagerTest, ::testing::Values(kOpenbox, kIceWM), NameOf);

// The manager takes the first press on a window to focus and raise it, and lets it through: a
// press is a click however long the button is held.
class HeldPressTest : public ManagedTest,
                      public ::testing::WithParamInterface<std::chrono::milliseconds> {
protected:
    HeldPressTest() : ManagedTest(kOpenbox) {}
};

TEST_P(HeldPressTest, HeldPressUnderOpenboxDrawsThePicture)
{
    StartManaged();
    const toolkit::Point centre = Layout().ButtonCentre();
    client_->Hold(centre.x, centre.y);
    std::this_thread::sleep_for(GetParam()); // the user's hold, not a wait for the program
    client_->Release();
    ExpectPicture();
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldPressTest, ::testing::Values(20ms, 100ms, 200ms),
                         [](const ::testing::TestParamInfo<std::chrono::milliseconds>& param) {
                             return std::to_string(param.param.count()) + "ms";
                         });

class UnmanagedTest : public RealWindowTest {
protected:
    UnmanagedTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}
};

// The pointer's press goes to the window under it, whichever window has the keyboard focus.
TEST_F(UnmanagedTest, PressWhileAnotherWindowHasTheFocusDrawsThePicture)
{
    Start();
    Watcher watcher;
    Display* display = watcher.Connection();
    // Left of the program's window, which begins at x = 277.
    const Window other = XCreateSimpleWindow(display, watcher.Root(), 0, 0, 100, 100, 0, 0,
                                             XWhitePixel(display, XDefaultScreen(display)));
    watcher.Watch(other, StructureNotifyMask | FocusChangeMask);
    XMapWindow(display, other);
    ASSERT_TRUE(watcher.WaitUntil([&] { return watcher.Viewable(other); }, kWindowTimeout));
    XSetInputFocus(display, other, RevertToParent, CurrentTime);
    ASSERT_TRUE(watcher.WaitUntil(
        [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            return focus == other;
        },
        kWindowTimeout));
    ClickButton();
    ExpectPicture();
    XDestroyWindow(display, other);
}

} // namespace
