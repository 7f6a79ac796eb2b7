// SPDX-License-Identifier: MIT
#include "window_manager.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// A change that sends no event to the watching connection is seen within this time.
constexpr std::chrono::milliseconds kSlice{100};

} // namespace

// The system-wide file is named outright, so a configuration in the user's home does not change
// how windows are framed.
const WindowManagerCommand kOpenbox{"Openbox",
                                    {"openbox", "--config-file", "/etc/xdg/openbox/rc.xml"}};
// env sets the variable for the manager alone and then becomes it, so the test's own environment
// stays as it was.
const WindowManagerCommand kIceWM{"IceWM", {"env", "ICEWM_PRIVCFG=/nonexistent", "icewm"}};
const WindowManagerCommand kTwm{"Twm", {"twm", "-f", TWM_CONFIG}};

WindowWatcher::WindowWatcher() : display_(XOpenDisplay(nullptr))
{
    // Throwing here means the destructor does not run, so XCloseDisplay is not given a null
    // display.
    if (display_ == nullptr) {
        throw std::runtime_error("the test cannot open the display");
    }
}

WindowWatcher::~WindowWatcher()
{
    XCloseDisplay(display_);
}

unsigned long WindowWatcher::Root() const
{
    return XDefaultRootWindow(display_);
}

void WindowWatcher::Watch(unsigned long window)
{
    // The mask belongs to this connection and window, and a second call replaces it. The XSync has
    // the server take the selection before the return, so a change made after that is not missed.
    XSelectInput(display_, window, PropertyChangeMask | StructureNotifyMask | FocusChangeMask);
    XSync(display_, False);
}

// The check runs before the clock is looked at, so a condition that already holds passes even with
// a zero timeout.
bool WindowWatcher::WaitUntil(const std::function<bool()>& check, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!check()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds(0)) {
            return false;
        }
        // Events that Xlib has already read no longer wake the socket, so poll runs only when the
        // queue is empty. It sleeps for the shorter of the two times: 100 ms with 5 s left, 30 ms
        // with 30 ms left.
        if (XPending(display_) == 0) {
            pollfd wait{ConnectionNumber(display_), POLLIN, 0};
            (void)poll(&wait, 1, static_cast<int>(std::min(left, kSlice).count()));
        }
        // The events only wake the loop and their content is dropped, since the check asks the
        // server itself. Emptying the queue lets a burst of events cost one check.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }
    return true;
}

std::optional<long> WindowWatcher::State(unsigned long window) const
{
    const Atom state = XInternAtom(display_, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length of 1 reads the first 32-bit item, the state, and leaves the icon window after it.
    // A window without the property gives Success with null data.
    if (XGetWindowProperty(display_, window, state, 0, 1, False, state, &type, &format, &count,
                           &after, &data) != Success ||
        data == nullptr) {
        return std::nullopt;
    }
    // Format 32 properties are arrays of long in Xlib.
    const std::optional<long> value = count == 1 && format == 32
                                          ? std::optional<long>(*reinterpret_cast<long*>(data))
                                          : std::nullopt;
    XFree(data);
    return value;
}

bool WindowWatcher::Normal(unsigned long window) const
{
    // An empty optional equals no state, so a window without WM_STATE is neither normal nor
    // iconic.
    return State(window) == NormalState;
}

bool WindowWatcher::Iconic(unsigned long window) const
{
    return State(window) == IconicState;
}

bool WindowWatcher::Viewable(unsigned long window) const
{
    XWindowAttributes attributes{};
    // IsViewable needs every ancestor mapped too: a mapped window inside an unmapped frame does
    // not count.
    return XGetWindowAttributes(display_, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

unsigned long WindowWatcher::Parent(unsigned long window) const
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

unsigned long WindowWatcher::Frame(unsigned long window) const
{
    // For a client inside a decoration inside a frame, the loop steps to the decoration, then to
    // the frame, and stops because the frame's parent is the root. A failed query gives 0 and ends
    // the climb where it is.
    for (Window parent = Parent(window); parent != 0 && parent != Root(); parent = Parent(window)) {
        window = parent;
    }
    return window;
}

toolkit::Point WindowWatcher::Corner(unsigned long window) const
{
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // The position is relative to the parent, so it is a place on the screen for a child of the
    // root, such as Frame returns.
    XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth);
    return {x, y};
}

bool WindowWatcher::FocusOwnWindow(const toolkit::Rect& rect, std::chrono::milliseconds timeout)
{
    const Window own = XCreateSimpleWindow(display_, Root(), rect.left, rect.top,
                                           static_cast<unsigned>(rect.Width()),
                                           static_cast<unsigned>(rect.Height()), 0, 0,
                                           XWhitePixel(display_, XDefaultScreen(display_)));
    // Watched before it is mapped, so that the map event can wake the wait below.
    Watch(own);
    XMapWindow(display_, own);
    // The server refuses the focus to a window that is not viewable, so the request has to wait
    // for the mapping.
    if (!WaitUntil([&] { return Viewable(own); }, timeout)) {
        return false;
    }
    XSetInputFocus(display_, own, RevertToParent, CurrentTime);
    return WaitUntil([&] { return HasFocus(own); }, timeout);
}

bool WindowWatcher::HasFocus(unsigned long window) const
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == window;
}

void WindowWatcher::Iconify(unsigned long window)
{
    // This only sends the manager a message. The state changes later, so a caller has to wait for
    // Iconic.
    XIconifyWindow(display_, window, XDefaultScreen(display_));
    XSync(display_, False);
}

void WindowWatcher::Restore(unsigned long window)
{
    XMapWindow(display_, window);
    XSync(display_, False);
}

WindowManager::WindowManager(const WindowManagerCommand& manager) : process_(manager.command) {}

bool WindowManager::WaitUntilManaging(std::chrono::milliseconds timeout)
{
    WindowWatcher watcher;
    Display* display = watcher.Connection();
    const Window probe = XCreateSimpleWindow(display, watcher.Root(), 0, 0, 10, 10, 0, 0, 0);
    watcher.Watch(probe);
    // A request the manager dropped is asked again.
    const bool framed = watcher.WaitUntil(
        [&] {
            // Both are needed: a frame may exist before it is shown, and a probe mapped with no
            // manager is viewable but still a child of the root.
            if (watcher.Parent(probe) != watcher.Root() && watcher.Viewable(probe)) {
                return true;
            }
            // Mapping a window that is already mapped does nothing, so asking at each check is
            // harmless. The result shows at a later check, hence the false.
            XMapWindow(display, probe);
            XSync(display, False);
            return false;
        },
        timeout);
    XDestroyWindow(display, probe);
    XSync(display, False);
    return framed;
}

std::optional<int> WindowManager::Exit(std::chrono::milliseconds timeout)
{
    // An empty result means the process was still running when the timeout ended.
    kill(process_.Pid(), SIGTERM);
    return process_.Wait(timeout);
}
