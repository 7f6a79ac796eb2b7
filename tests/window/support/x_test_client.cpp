// SPDX-License-Identifier: MIT
#include "x_test_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The time between two tries of the polling waits below, which may therefore overrun their timeout
// by about this much.
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

std::optional<long> CardinalProperty(Display* display, Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, name, False);
    // A property of another type is not converted: it comes back with a count of 0, which ends as
    // nullopt below.
    if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success ||
        data == nullptr) {
        return std::nullopt;
    }
    long value = 0;
    if (count == 1 && format == 32) {
        // Xlib hands out format 32 items as long, even where long has 64 bits, so the data must
        // not be read as 32-bit integers.
        value = *reinterpret_cast<long*>(data);
    }
    XFree(data);
    return count == 1 ? std::optional<long>(value) : std::nullopt;
}

// Set by a window manager on each window it manages, and on no frame or other window of its own.
bool Managed(Display* display, Window window)
{
    int count = 0;
    Atom* properties = XListProperties(display, window, &count);
    const Atom state = XInternAtom(display, "WM_STATE", False);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        found = found || properties[i] == state;
    }
    // The list is null for a window without properties.
    if (properties != nullptr) {
        XFree(properties);
    }
    return found;
}

bool Viewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    // A window destroyed during a search fails this request and counts as not viewable, so the
    // callers pass over it.
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// The program's window may go away or be remade under a request (Wine does both): the default
// handler would end the test process there and leave its X server and program behind, so an
// error only fails the request that caused it.
int IgnoreRequestError(Display* /*display*/, XErrorEvent* /*error*/)
{
    // Xlib ignores this value. The failed call itself reports the error through its result, which
    // is why callers look at status values and null pointers.
    return 0;
}

} // namespace

XTestClient::XTestClient() : display_(XOpenDisplay(nullptr))
{
    // The handler holds for the whole process, so it also covers errors on other Xlib connections,
    // such as the one WaitUntilAnswered opens.
    XSetErrorHandler(IgnoreRequestError);
    if (display_ == nullptr) {
        throw std::runtime_error("the test cannot open the display");
    }
}

XTestClient::~XTestClient()
{
    XCloseDisplay(display_);
}

std::vector<unsigned long> XTestClient::WindowsOf(pid_t pid) const
{
    std::vector<unsigned long> found;
    AddWindowsOf(pid, XDefaultRootWindow(display_), 0, found);
    return found;
}

// A reparenting window manager puts each top-level window into a frame of its own, a few levels
// down: a viewable window that is not the process's is searched in turn, for the window that
// the manager manages (a program may put windows of its own into the frame too).
void XTestClient::AddWindowsOf(pid_t pid, unsigned long parent, int depth,
                               std::vector<unsigned long>& found) const
{
    ::Window root = 0;
    ::Window itsParent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, parent, &root, &itsParent, &children, &count) == 0) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        // Nothing below an unviewable window can be viewable, so its whole subtree is skipped. A
        // minimised or unmapped window is therefore not found.
        if (!Viewable(display_, children[i])) {
            continue;
        }
        // A window without the property gives nullopt, which equals no pid, so it is searched like
        // any frame.
        if (CardinalProperty(display_, children[i], "_NET_WM_PID") == pid) {
            // Directly under the root, the pid is enough, as there may be no manager to set
            // WM_STATE. Further down, WM_STATE is required as well. A window of the process is not
            // searched itself, so its child windows are not counted.
            if (depth == 0 || Managed(display_, children[i])) {
                found.push_back(children[i]);
            }
        } else if (depth < 3) {
            // The root's children have depth 0 and the last level looked at has depth 3, which
            // makes four levels and bounds the number of requests.
            AddWindowsOf(pid, children[i], depth + 1, found);
        }
    }
    XFree(children);
}

int XTestClient::WaitForWindows(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    std::vector<unsigned long> windows;
    // The search comes before the clock, so it runs at least once, even with a zero timeout.
    while ((windows = WindowsOf(pid)).empty() && Clock::now() < deadline) {
        Pause();
    }
    // The methods that act on window_ need this call first. Of several windows the first found is
    // taken, and as XQueryTree lists children from the bottom of the stack up, that is not the
    // topmost. With none found, window_ goes back to 0.
    window_ = windows.empty() ? 0 : windows.front();
    return static_cast<int>(windows.size());
}

int XTestClient::ShownTopLevels() const
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, XDefaultRootWindow(display_), &root, &parent, &children, &count) ==
        0) {
        return 0;
    }
    int shown = 0;
    for (unsigned int i = 0; i < count; ++i) {
        // Every viewable child of the root counts, whichever program owns it, so a manager's
        // frames and a program's menus are included.
        shown += Viewable(display_, children[i]) ? 1 : 0;
    }
    XFree(children);
    return shown;
}

bool XTestClient::WaitForTopLevels(const std::function<bool(int)>& check,
                                   std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    while (!check(ShownTopLevels())) {
        if (Clock::now() > deadline) {
            return false;
        }
        Pause();
    }
    return true;
}

bool XTestClient::WaitForKeyboardGrab(std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // There is no request that asks who holds the keyboard, so the test tries to grab it:
        // AlreadyGrabbed means that another client has it.
        const int grabbed = XGrabKeyboard(display_, XDefaultRootWindow(display_), False,
                                          GrabModeAsync, GrabModeAsync, CurrentTime);
        if (grabbed == AlreadyGrabbed) {
            return true;
        }
        if (grabbed == GrabSuccess) {
            // The grab is given back at once, or it would keep the program from getting its own.
            // The XSync has the release done before the pause starts.
            XUngrabKeyboard(display_, CurrentTime);
            XSync(display_, False);
        }
        if (Clock::now() > deadline) {
            return false;
        }
        Pause();
    }
}

WindowPlace XTestClient::Place() const
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window_, &attributes);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // origin is translated to the root instead. Without borders, a client at (4, 24) in a frame at
    // (100, 80) gives (104, 104).
    XTranslateCoordinates(display_, window_, XDefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::string XTestClient::Title() const
{
    char* name = nullptr;
    // The title comes from WM_NAME, and an untitled window gives an empty string.
    if (XFetchName(display_, window_, &name) == 0 || name == nullptr) {
        return {};
    }
    std::string title = name;
    XFree(name);
    return title;
}

std::string XTestClient::ClassHint() const
{
    XClassHint hint{};
    if (XGetClassHint(display_, window_, &hint) == 0) {
        return {};
    }
    // The form is instance/class. Xlib allocates the two names separately, so each is freed on its
    // own.
    std::string text = std::string(hint.res_name) + "/" + hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return text;
}

void XTestClient::MovePointer(int x, int y)
{
    // The place is asked anew for each move, so the coordinates stay relative to the window after
    // it has moved. With the window at (104, 104), (10, 20) goes to (114, 124) on the screen.
    const WindowPlace place = Place();
    XTestFakeMotionEvent(display_, XDefaultScreen(display_), place.x + x, place.y + y, CurrentTime);
    XSync(display_, False);
}

void XTestClient::Click(int x, int y)
{
    MovePointer(x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void XTestClient::Hold(int x, int y)
{
    MovePointer(x, y);
    // The button stays down in the server until Release, so each Hold needs one before the next
    // click.
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
}

void XTestClient::Release()
{
    // The release happens wherever the pointer is by then, which is what lets Drag end at another
    // point.
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void XTestClient::ClickWith(unsigned button, int x, int y)
{
    MovePointer(x, y);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
}

void XTestClient::Turn(int notches, int x, int y)
{
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        // X reports the wheel as buttons, 4 for up and 5 for down, with one click per notch.
        // Turn(-3, x, y) clicks button 5 three times, and 0 notches do nothing.
        ClickWith(notches > 0 ? 4 : 5, x, y);
    }
}

void XTestClient::Drag(toolkit::Point from, toolkit::Point to)
{
    Hold(from.x, from.y);
    // The stop halfway gives the program motion with the button down before the end point: from
    // (10, 10) to (50, 30) it passes (30, 20).
    MovePointer((from.x + to.x) / 2, (from.y + to.y) / 2);
    MovePointer(to.x, to.y);
    Release();
}

void XTestClient::Chord(std::initializer_list<const char*> keysymNames)
{
    std::vector<KeyCode> codes;
    for (const char* name : keysymNames) {
        // All names are turned into key codes before the first key goes down.
        codes.push_back(XKeysymToKeycode(display_, XStringToKeysym(name)));
    }
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
    }
    // Released in reverse order, so modifiers named first enclose the key: for Control_L and c,
    // Control goes down first and up last.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(display_, *code, False, CurrentTime);
    }
    XSync(display_, False);
}

void XTestClient::Type(const std::string& text)
{
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (const char character : text) {
        // Latin-1 keysyms have the value of their character, so 'A' is 0x41. Going through
        // unsigned char keeps a byte above 127 from turning negative and widening into a wrong
        // keysym.
        const auto keysym = static_cast<KeySym>(static_cast<unsigned char>(character));
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        // Compares with what the key gives without modifiers: 'a' matches and needs no Shift,
        // while 'A' is on the same key, whose plain symbol is 'a', and needs it.
        const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym;
        if (shifted) {
            XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        }
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shifted) {
            XTestFakeKeyEvent(display_, shift, False, CurrentTime);
        }
    }
    XSync(display_, False);
}

void XTestClient::PressKey(const char* keysymName)
{
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysymName));
    // No modifier is added, unlike in Type: the name of a shifted symbol presses its key and gives
    // the plain one.
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
}

void XTestClient::Focus()
{
    // The server refuses this for a window that is not viewable, and the error handler swallows
    // the error, so the focus then stays where it was.
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void XTestClient::Unfocus()
{
    // With the focus on None the server discards key events until a focus is set again.
    XSetInputFocus(display_, None, RevertToNone, CurrentTime);
    XSync(display_, False);
}

void XTestClient::Unmap()
{
    XUnmapWindow(display_, window_);
    XSync(display_, False);
}

void XTestClient::Map()
{
    // Under a window manager this becomes a request to the manager. XSync only shows that the
    // server has taken it, not that the window is up.
    XMapWindow(display_, window_);
    XSync(display_, False);
}

void XTestClient::Resize(int width, int height)
{
    // A manager may redirect this request too and choose another size, so a caller should read the
    // result from Place.
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

void XTestClient::Move(int x, int y)
{
    XMoveWindow(display_, window_, x, y);
    XSync(display_, False);
}

void XTestClient::RequestClose()
{
    // This asks the program to close, as a title bar's button does, and leaves it free to refuse
    // or to show a question first.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display_, window_, False, NoEventMask, &event);
    XSync(display_, False);
}

Capture XTestClient::Grab(const toolkit::Rect& rect) const
{
    // The rectangle is in window coordinates. If the window is not viewable, or the rectangle
    // reaches outside it or off the screen, the server refuses and the result is null.
    XImage* image =
        XGetImage(display_, window_, rect.left, rect.top, static_cast<unsigned>(rect.Width()),
                  static_cast<unsigned>(rect.Height()), AllPlanes, ZPixmap);
    if (image == nullptr) {
        throw std::runtime_error("XGetImage failed");
    }
    // The bits of the window's depth; of 32, the colour's 24 without the alpha.
    const std::uint32_t bits = image->depth < 32
                                   ? (std::uint32_t{1} << static_cast<unsigned>(image->depth)) - 1
                                   : 0xFFFFFFU;
    Capture capture{rect.Width(), rect.Height(), {}};
    capture.pixels.reserve(static_cast<std::size_t>(rect.Width() * rect.Height()));
    for (int y = 0; y < rect.Height(); ++y) {
        for (int x = 0; x < rect.Width(); ++x) {
            // Row by row, so pixel (x, y) is at y * width + x. At depth 24 the mask is 0xFFFFFF
            // and drops the padding byte, so equal colours compare equal.
            capture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & bits);
        }
    }
    XDestroyImage(image);
    return capture;
}

Capture XTestClient::WaitFor(const toolkit::Rect& rect,
                             const std::function<bool(const Capture&)>& check,
                             std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    Capture capture;
    for (;;) {
        try {
            capture = Grab(rect);
        } catch (const std::runtime_error&) {
            // The window is between two states; the next grab may see it.
        }
        // After a failed grab, capture still holds the last good one. The check is not called
        // before a first grab has succeeded, so it may rely on having pixels.
        if ((!capture.pixels.empty() && check(capture)) || Clock::now() >= deadline) {
            break;
        }
        Pause();
    }
    // No grab has succeeded, so one more runs outside the try: its exception reaches the caller in
    // place of an empty capture. On a timeout after a good grab, the last capture is returned
    // although the check failed, so the caller has to examine it.
    if (capture.pixels.empty()) {
        capture = Grab(rect);
    }
    return capture;
}

Capture XTestClient::WaitForSettled(const toolkit::Rect& rect,
                                    std::chrono::milliseconds timeout) const
{
    Capture last;
    return WaitFor(
        rect,
        [&](const Capture& capture) {
            // last starts empty and WaitFor passes only captures with pixels, so the first check
            // fails and at least a second one is needed.
            const bool same = capture.pixels == last.pixels;
            last = capture;
            return same;
        },
        timeout);
}

bool XTestClient::WaitUntilAnswered(std::chrono::milliseconds timeout, toolkit::Point pixel) const
{
    // A connection of its own, whose queue holds the damage reports only.
    Display* watch = XOpenDisplay(nullptr);
    if (watch == nullptr) {
        return false;
    }
    int eventBase = 0;
    int errorBase = 0;
    bool answered = false;
    // Event numbers of an extension are given out by the server, so the base found here is needed
    // to recognise the reports below. Without the extension the answer is false.
    if (XDamageQueryExtension(watch, &eventBase, &errorBase) != 0) {
        // Raw rectangles report each drawing by itself rather than merged into a region, so the
        // size of a single drawing can be judged. The object is created before the first exposure
        // goes out, so the answer to it is not missed.
        XDamageCreate(watch, window_, XDamageReportRawRectangles);
        // The server reports drawing on the screen only: the pixel nearest on it.
        const WindowPlace place = Place();
        const int screen = XDefaultScreen(watch);
        // On a screen 1600 wide with the window at 1500, the last visible column is 1600 - 1500 -
        // 1 = 99, so a pixel at 200 moves to 99.
        pixel.x = std::min(pixel.x, XDisplayWidth(watch, screen) - place.x - 1);
        pixel.y = std::min(pixel.y, XDisplayHeight(watch, screen) - place.y - 1);
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.window = window_;
        expose.xexpose.x = pixel.x;
        expose.xexpose.y = pixel.y;
        expose.xexpose.width = 1;
        expose.xexpose.height = 1;
        const auto deadline = Clock::now() + timeout;
        auto sent = Clock::now();
        bool send = true;
        while (!answered && Clock::now() < deadline) {
            if (send) {
                // Only clients that selected exposures on the window receive it, so the program
                // handles it like one from the server.
                XSendEvent(watch, window_, False, ExposureMask, &expose);
                XFlush(watch);
                sent = Clock::now();
                send = false;
            }
            if (XPending(watch) == 0) {
                pollfd connection{ConnectionNumber(watch), POLLIN, 0};
                // The short wait brings the loop back to its deadline even when no report comes.
                poll(&connection, 1, 20);
                // A program that has not taken the window's new size yet drops an exposure
                // beyond the old one: another follows.
                send = Clock::now() - sent > std::chrono::milliseconds(500);
                continue;
            }
            XEvent event{};
            XNextEvent(watch, &event);
            if (event.type != eventBase + XDamageNotify) {
                continue;
            }
            const XRectangle& drawn = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
            // The report gives a size where Rect takes the far edges: one pixel at (10, 20)
            // becomes 10, 20, 11, 21. Both are in window coordinates, like pixel.
            const toolkit::Rect rect{drawn.x, drawn.y, drawn.x + drawn.width,
                                     drawn.y + drawn.height};
            // Drawing elsewhere, such as a blinking cursor, neither answers the exposure nor
            // causes another.
            if (!rect.Contains(pixel.x, pixel.y)) {
                continue;
            }
            // The pixel alone, or the few device pixels of a scaled one, answers the exposure:
            // nothing else draws it so. A larger drawing over it may answer an earlier event, or
            // the exposure merged into a repaint that was due: another exposure tells which.
            answered = rect.Width() <= 4 && rect.Height() <= 4;
            // A 2 by 2 drawing over the pixel ends the wait, while an 800 by 600 repaint sends the
            // next exposure at once, without the 500 ms wait.
            send = !answered;
        }
    }
    // The damage object goes with the connection.
    XCloseDisplay(watch);
    return answered;
}
